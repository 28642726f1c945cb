// The relay's rules on a clock of the test's own: registration by challenge,
// one holder per id, moves, lookups, forwards only from registered senders,
// forgetting, bounded state and rates.
#include <gtest/gtest.h>

#include <nettle/eddsa.h>

#include <cstring>
#include <string>
#include <vector>

#include "relay/relay.h"
#include "relay/sign.h"
#ifdef SKARVEL_WITH_ROOM
#include "room/identity.h"
#endif

using namespace skarvel::relay;

namespace {

Address at(std::uint8_t host, std::uint16_t port) {
  Address a;
  a.family = 4;
  a.ip = {192, 0, 2, host};
  a.port = port;
  return a;
}

Seed seed_of(std::uint8_t b) {
  Seed s;
  s.fill(b);
  return s;
}

struct Out {
  bool sent = false;
  Address to;
  std::vector<std::uint8_t> bytes;
  Parsed parsed() const { return parse(bytes); }
  template <class T>
  const T* as() const {
    static thread_local Parsed p;
    p = parse(bytes);
    return p.message ? std::get_if<T>(&*p.message) : nullptr;
  }
  std::optional<Reason> refused() const {
    auto r = as<Refused>();
    return r ? std::optional(r->reason) : std::nullopt;
  }
};

class World {
 public:
  explicit World(Limits limits = {}) : relay_(secret(), limits, [this](const std::string& l) { log.push_back(l); }) {}

  Out send(const Address& from, std::span<const std::uint8_t> b) {
    Out o;
    auto s = relay_.handle(from, b, now);
    if (!s) return o;
    o.sent = true, o.to = s->to, o.bytes.assign(s->bytes.begin(), s->bytes.end());
    // Nothing goes back larger than what came.
    if (o.to == from) {
      EXPECT_LE(o.bytes.size(), b.size());
    }
    return o;
  }
  Out send(const Address& from, const Message& m) {
    std::vector<std::uint8_t> b(kMaxDatagram);
    b.resize(write(m, b));
    return send(from, b);
  }
  void pass(Clock::duration d) {
    now += d;
    relay_.sweep(now);
  }
  bool logged(const std::string& part) const {
    for (const auto& l : log)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }

  Relay& relay() { return relay_; }
  Clock::time_point now = Clock::time_point{} + 1000s;
  std::vector<std::string> log;

 private:
  static Relay::Secret secret() {
    Relay::Secret s;
    s.fill(0x5a);
    return s;
  }
  Relay relay_;
};

// One endpoint: its id key, its instance key and where it sends from.
struct Peer {
  Seed id_seed;
  Seed instance_seed;
  Address address;
  Id id() const { return key_of(id_seed); }

  std::optional<Challenge> challenge(World& w) const {
    auto c = w.send(address, Hello{id()}).as<ChallengeMsg>();
    if (!c) return std::nullopt;
    EXPECT_EQ(c->seen, address) << "the relay tells each endpoint where it sees it";
    return c->challenge;
  }
  Register signed_register(World& w, const Locals& locals = {}) const {
    auto c = challenge(w);
    EXPECT_TRUE(c);
    return make_register(id_seed, instance_seed, c.value_or(Challenge{}), locals);
  }
  Out register_(World& w, const Locals& locals = {}) const { return w.send(address, signed_register(w, locals)); }
  Out forward(World& w, const Id& to, std::span<const std::uint8_t> payload) const {
    return w.send(address, Forward{to, payload});
  }
  std::optional<Found> lookup(World& w, const Peer& who) const {
    auto f = w.send(address, Lookup{who.id()}).as<Found>();
    return f ? std::optional(*f) : std::nullopt;
  }
};

bool registered(const Out& o) { return o.as<Registered>() != nullptr; }

Address v6_at(std::uint8_t net, std::uint8_t host, std::uint16_t port) {
  Address a;
  a.family = 6;
  a.ip = {0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, net, 0, 0, 0, 0, 0, 0, host, host};
  a.port = port;
  return a;
}

Id from_hex(const char* hex) {
  Id id{};
  for (std::size_t i = 0; i < id.size(); ++i) id[i] = static_cast<std::uint8_t>(std::stoi(std::string(hex + 2 * i, 2), nullptr, 16));
  return id;
}

// The eight points of small order: 1 (order 1), p-1 (order 2), y = 0 with either x (order 4)
// and the four of order 8. For each, plain Ed25519 checks pass for signatures nobody made.
const char* const kSmallOrder[] = {
    "0100000000000000000000000000000000000000000000000000000000000000",
    "ecffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f",
    "0000000000000000000000000000000000000000000000000000000000000000",
    "0000000000000000000000000000000000000000000000000000000000000080",
    "c7176a703d4dd84fba3c0b760d10670f2a2053fa2c39ccc64ec7fd7792ac037a",
    "c7176a703d4dd84fba3c0b760d10670f2a2053fa2c39ccc64ec7fd7792ac03fa",
    "26e8958fc2b227b045c3f489f2ef98f0d5dfac05d3c63339b13802886d53fc05",
    "26e8958fc2b227b045c3f489f2ef98f0d5dfac05d3c63339b13802886d53fc85",
};

const std::uint8_t packet[] = {0x41, 9, 9, 9};

}  // namespace

TEST(Relay, RegisterLookupAndForward) {
  World w;
  const Peer host{seed_of(1), seed_of(2), at(1, 4000)};
  const Peer guest{seed_of(3), seed_of(4), at(2, 5000)};
  Locals inside;
  inside.list[0] = at(200, 4000), inside.count = 1;

  const Out r = host.register_(w, inside);
  ASSERT_TRUE(registered(r));
  EXPECT_EQ(r.as<Registered>()->seen, host.address);
  EXPECT_TRUE(w.logged("registered " + short_text(host.id()) + " at 192.0.2.1:4000"));

  const auto found = guest.lookup(w, host);
  ASSERT_TRUE(found);
  EXPECT_TRUE(found->held);
  EXPECT_EQ(found->outside, host.address);
  EXPECT_EQ(found->locals, inside);
  EXPECT_FALSE(guest.lookup(w, Peer{seed_of(9), seed_of(9), {}})->held);

  // Only a registered sender is carried; the target sees the sender's registered id.
  EXPECT_EQ(guest.forward(w, host.id(), packet).refused(), Reason::not_registered);
  ASSERT_TRUE(registered(guest.register_(w)));
  const Out d = guest.forward(w, host.id(), packet);
  EXPECT_EQ(d.to, host.address);
  ASSERT_TRUE(d.as<Deliver>());
  EXPECT_EQ(d.as<Deliver>()->from, guest.id());
  EXPECT_TRUE(std::equal(d.as<Deliver>()->payload.begin(), d.as<Deliver>()->payload.end(), packet));
  EXPECT_EQ(host.forward(w, Peer{seed_of(9), seed_of(9), {}}.id(), packet).refused(), Reason::unknown_target);
}

#ifdef SKARVEL_WITH_ROOM
TEST(Relay, TakesTheKeysRoomsMake) {
  World w;
  namespace room = skarvel::room;
  const Peer host{room::host_seed("Abcdef"), room::random_seed(), at(1, 4000)};
  const Peer guest{room::random_seed(), room::random_seed(), at(2, 4000)};
  ASSERT_TRUE(registered(host.register_(w)));
  ASSERT_TRUE(registered(guest.register_(w)));
  // A guest knows whom to look for from the code alone.
  const auto f = guest.lookup(w, Peer{room::host_seed("ABCDEF"), {}, {}});
  EXPECT_EQ(room::public_key(room::host_seed("abcdef")), host.id());
  ASSERT_TRUE(f && f->held);
  EXPECT_EQ(f->outside, host.address);
}
#endif

TEST(Relay, ASecondHostWithTheSameCodeIsRefusedAndTheFirstKeepsIt) {
  World w;
  const Peer first{seed_of(1), seed_of(2), at(1, 4000)};
  const Peer second{seed_of(1), seed_of(7), at(3, 4000)};  // same id key, another instance
  const Peer guest{seed_of(3), seed_of(4), at(2, 5000)};
  ASSERT_TRUE(registered(first.register_(w)));
  ASSERT_TRUE(registered(guest.register_(w)));
  EXPECT_EQ(second.register_(w).refused(), Reason::held);
  EXPECT_TRUE(w.logged("refused registration of " + short_text(first.id()) + ": id held by another instance"));
  EXPECT_EQ(guest.lookup(w, first)->outside, first.address);
  EXPECT_EQ(guest.forward(w, first.id(), packet).to, first.address);

  // Once the first has gone silent long enough, the id is free again.
  w.pass(61s);
  EXPECT_EQ(w.relay().endpoints(), 0u);
  EXPECT_TRUE(registered(second.register_(w)));
}

TEST(Relay, TheHolderMovesToANewAddressAtOnce) {
  World w;
  Peer host{seed_of(1), seed_of(2), at(1, 4000)};
  const Peer guest{seed_of(3), seed_of(4), at(2, 5000)};
  ASSERT_TRUE(registered(host.register_(w)));
  ASSERT_TRUE(registered(guest.register_(w)));
  const Address old = host.address;
  host.address = at(9, 4100);  // a router's new port on a new network
  ASSERT_TRUE(registered(host.register_(w)));
  EXPECT_TRUE(w.logged("moved " + short_text(host.id()) + " from 192.0.2.1:4000 to 192.0.2.9:4100"));
  EXPECT_EQ(guest.forward(w, host.id(), packet).to, host.address);
  EXPECT_EQ(guest.lookup(w, host)->outside, host.address);
  // The old address sends for nobody any more.
  EXPECT_EQ(w.send(old, Forward{guest.id(), packet}).refused(), Reason::not_registered);
}

TEST(Relay, ForgedAndReplayedRegistrationsAreRefused) {
  World w;
  const Peer host{seed_of(1), seed_of(2), at(1, 4000)};
  const Peer thief{seed_of(5), seed_of(6), at(3, 4000)};
  const Register good = host.signed_register(w);
  ASSERT_TRUE(registered(w.send(host.address, good)));

  struct Row {
    const char* name;
    Address from;
    Register reg;
    Reason reason;
  };
  Register tampered = host.signed_register(w);
  tampered.locals.count = 1, tampered.locals.list[0] = at(66, 66);  // steer lookups elsewhere
  Register thief_signs = make_register(thief.id_seed, thief.instance_seed, *host.challenge(w), {});
  thief_signs.id = host.id();  // claims the host's id with the thief's key
  Register no_instance = host.signed_register(w);
  no_instance.instance_signature.fill(0);
  const Register theirs = thief.signed_register(w);
  Register other_id = theirs;
  other_id.id = host.id();
  const std::vector<Row> table = {
      {"the same registration again", host.address, good, Reason::replayed},
      {"replayed from another address", thief.address, good, Reason::stale},
      {"a challenge made for another address", host.address, theirs, Reason::stale},
      {"a challenge made for another id", thief.address, other_id, Reason::stale},
      {"locals changed after signing", host.address, tampered, Reason::signature},
      {"signed with another key", host.address, thief_signs, Reason::signature},
      {"no instance signature", host.address, no_instance, Reason::signature},
  };
  for (const auto& row : table) EXPECT_EQ(w.send(row.from, row.reg).refused(), row.reason) << row.name;

  // A challenge of our own but too old; and one we never made.
  Register late = host.signed_register(w);
  w.now += 21s;
  EXPECT_EQ(w.send(host.address, late).refused(), Reason::stale);
  Challenge made_up{};
  made_up[7] = 1;
  EXPECT_EQ(w.send(host.address, make_register(host.id_seed, host.instance_seed, made_up, {})).refused(),
            Reason::stale);
  // None of it moved the host.
  EXPECT_EQ(thief.lookup(w, host)->outside, host.address);
  EXPECT_TRUE(thief.lookup(w, host)->locals == Locals{});
}

TEST(Relay, KeysNoOneCanBeHeldToAreNotKeys) {
  // The small-order points, also with the sign bit of x set where x is 0 (1 and p-1 again), and
  // encodings at or past p = 2^255 - 19, which name a point already named below p.
  std::vector<Id> weak;
  for (const char* h : kSmallOrder) weak.push_back(from_hex(h));
  Id identity_signed = weak[0];
  identity_signed[31] |= 0x80;
  weak.push_back(identity_signed);
  for (std::uint8_t low : {0xed, 0xee, 0xf0, 0xff}) {
    Id past_p;
    past_p.fill(0xff);
    past_p[0] = low, past_p[31] = 0x7f;
    weak.push_back(past_p);
    past_p[31] = 0xff;
    weak.push_back(past_p);
  }
  for (const Id& k : weak) EXPECT_TRUE(weak_key(k)) << short_text(k);
  Id below_p;
  below_p.fill(0xff);
  below_p[0] = 0xec - 1, below_p[31] = 0x7f;
  EXPECT_FALSE(weak_key(below_p)) << "just below p-1";
  for (int i = 0; i < 200; ++i) EXPECT_FALSE(weak_key(key_of(seed_of(static_cast<std::uint8_t>(i)))));
}

TEST(Relay, RegistrationsBySmallOrderKeysAreRefused) {
  // For each small-order key in either place, a registration whose signature by it nobody made yet
  // passes a plain Ed25519 check: R a small-order point, S zero, the locals varied until it does.
  for (const char* hex : kSmallOrder) {
    for (const bool as_id : {true, false}) {
      SCOPED_TRACE(std::string(hex) + (as_id ? " as the id" : " as the instance key"));
      World w;
      const Peer honest{seed_of(1), seed_of(2), at(1, 4000)};
      const Id weak = from_hex(hex);
      // The challenge names the id it was asked for.
      const auto c = w.send(honest.address, Hello{as_id ? weak : honest.id()}).as<ChallengeMsg>();
      ASSERT_TRUE(c);
      Register reg = make_register(honest.id_seed, honest.instance_seed, c->challenge, {});
      (as_id ? reg.id : reg.instance) = weak;
      bool forged = false;
      for (std::uint16_t port = 1; port < 400 && !forged; ++port) {
        reg.locals.count = 1, reg.locals.list[0] = at(7, port);
        std::array<std::uint8_t, kSignedMax> buf;
        const std::size_t n = signed_part(reg, buf);
        for (const char* r : kSmallOrder) {
          Signature sig{};
          const Id point = from_hex(r);
          std::copy(point.begin(), point.end(), sig.begin());
          if (ed25519_sha512_verify(weak.data(), n, buf.data(), sig.data()) != 1) continue;
          forged = true;
          // The other key signs for real.
          const Signature real = sign(as_id ? honest.instance_seed : honest.id_seed,
                                      as_id ? reg.instance : reg.id, {buf.data(), n});
          reg.id_signature = as_id ? sig : real;
          reg.instance_signature = as_id ? real : sig;
          break;
        }
      }
      EXPECT_TRUE(forged) << "a signature made without a secret passes plain Ed25519";
      EXPECT_EQ(w.send(honest.address, reg).refused(), Reason::signature);
      EXPECT_EQ(w.relay().endpoints(), 0u);
      EXPECT_TRUE(w.logged("bad signature"));
    }
  }
}

TEST(Relay, AnIpv6SourceCountsByItsSlash64AndIpv4ByItsAddress) {
  Limits l;
  l.max_per_ip = 2;
  struct Row {
    const char* name;
    std::vector<Address> from;
    std::size_t registered;  // of them, with a registration cap of two per source
    std::size_t answered;    // of 40 lookups from each in turn: one bucket of 24 per source
  };
  const std::vector<Row> table = {
      {"three addresses in one /64", {v6_at(1, 1, 1000), v6_at(1, 2, 1000), v6_at(1, 3, 1000)}, 2, 24},
      {"three /64s of one /48", {v6_at(1, 1, 1000), v6_at(2, 1, 1000), v6_at(3, 1, 1000)}, 3, 40},
      {"three ports of one IPv6 address", {v6_at(1, 1, 1000), v6_at(1, 1, 1001), v6_at(1, 1, 1002)}, 2, 24},
      {"three neighbouring IPv4 addresses", {at(1, 1000), at(2, 1000), at(3, 1000)}, 3, 40},
      {"three ports of one IPv4 address", {at(1, 1000), at(1, 1001), at(1, 1002)}, 2, 24},
  };
  for (const auto& row : table) {
    World w(l);
    std::size_t registered = 0, answered = 0;
    for (std::size_t k = 0; k < row.from.size(); ++k) {
      const Peer p{seed_of(static_cast<std::uint8_t>(10 + k)), seed_of(static_cast<std::uint8_t>(20 + k)), row.from[k]};
      registered += ::registered(p.register_(w));
    }
    for (int i = 0; i < 40; ++i) answered += w.send(row.from[i % row.from.size()], Lookup{}).sent;
    EXPECT_EQ(registered, row.registered) << row.name;
    EXPECT_EQ(answered, std::min<std::size_t>(row.answered, 40)) << row.name;
  }
}

TEST(Relay, AnswersEchoTheirRequests) {
  World w;
  const Peer host{seed_of(1), seed_of(2), at(1, 4000)};
  Nonce n;
  n.fill(9);
  const auto c = w.send(host.address, Hello{host.id(), n}).as<ChallengeMsg>();
  ASSERT_TRUE(c);
  EXPECT_EQ(c->nonce, n);
  const Register reg = make_register(host.id_seed, host.instance_seed, c->challenge, {});
  const auto r = w.send(host.address, reg).as<Registered>();
  ASSERT_TRUE(r);
  EXPECT_EQ(r->challenge, reg.challenge);
  const auto again = w.send(host.address, reg).as<Refused>();
  ASSERT_TRUE(again);
  EXPECT_EQ(again->reason, Reason::replayed);
  EXPECT_EQ(again->challenge, reg.challenge);
  const auto f = w.send(at(2, 1), Lookup{host.id(), n}).as<Found>();
  ASSERT_TRUE(f);
  EXPECT_EQ(f->nonce, n);
  std::vector<std::uint8_t> fwd(kMaxDatagram);
  fwd.resize(write(Forward{host.id(), packet}, fwd));
  const auto x = w.send(at(2, 1), fwd).as<Refused>();
  ASSERT_TRUE(x);
  EXPECT_EQ(x->reason, Reason::not_registered);
  EXPECT_EQ(x->tail, tail_of(fwd));
}

TEST(Relay, AnAddressHoldsOneIdAndSilentEndpointsAreForgotten) {
  World w;
  const Peer before{seed_of(1), seed_of(2), at(1, 4000)};
  const Peer after{seed_of(3), seed_of(4), at(1, 4000)};  // a new run on the same port
  const Peer guest{seed_of(5), seed_of(6), at(2, 4000)};
  ASSERT_TRUE(registered(before.register_(w)));
  ASSERT_TRUE(registered(after.register_(w)));
  ASSERT_TRUE(registered(guest.register_(w)));
  EXPECT_FALSE(guest.lookup(w, before)->held);
  EXPECT_EQ(guest.forward(w, after.id(), packet).as<Deliver>()->from, guest.id());
  EXPECT_EQ(w.relay().endpoints(), 2u);

  // Forwarding keeps the guest heard; the silent one goes.
  for (int i = 0; i < 7; ++i) {
    w.pass(10s);
    (void)guest.forward(w, after.id(), packet);
  }
  EXPECT_EQ(w.relay().endpoints(), 1u);
  EXPECT_TRUE(w.logged("forgot " + short_text(after.id())));
  EXPECT_EQ(guest.forward(w, after.id(), packet).refused(), Reason::unknown_target);
  w.pass(61s);
  EXPECT_EQ(w.relay().endpoints(), 0u);
  EXPECT_EQ(w.relay().sources(), 0u);
}

TEST(Relay, StateIsBounded) {
  Limits l;
  l.max_endpoints = 3;
  l.max_per_ip = 2;
  l.max_sources = 5;
  World w(l);
  auto peer = [](std::uint8_t n, std::uint8_t host) { return Peer{seed_of(n), seed_of(100 + n), at(host, 1000 + n)}; };
  EXPECT_TRUE(registered(peer(1, 1).register_(w)));
  EXPECT_TRUE(registered(peer(2, 1).register_(w)));
  EXPECT_EQ(peer(3, 1).register_(w).refused(), Reason::full) << "a third from one IP";
  EXPECT_TRUE(registered(peer(4, 2).register_(w)));
  EXPECT_EQ(peer(5, 3).register_(w).refused(), Reason::full) << "a fourth in all";
  EXPECT_TRUE(registered(peer(1, 1).register_(w))) << "the holders still refresh";
  for (std::uint8_t h = 10; h < 30; ++h) (void)w.send(at(h, 1), Lookup{});
  EXPECT_EQ(w.relay().sources(), 5u);
}

TEST(Relay, RatesPassARelayedHostAndStopCodeSearches) {
  World w;
  const Peer host{seed_of(1), seed_of(2), at(1, 4000)};
  std::vector<Peer> guests;
  for (std::uint8_t g = 0; g < 3; ++g) guests.push_back(Peer{seed_of(10 + g), seed_of(20 + g), at(2 + g, 5000)});
  ASSERT_TRUE(registered(host.register_(w)));
  for (const auto& g : guests) ASSERT_TRUE(registered(g.register_(w)));

  // Ten seconds of a host relaying a squad of four: to each guest the other three
  // members' presence, 28 a second of 3.7 KB, in datagrams of 1,200 bytes, and voice.
  const std::vector<std::uint8_t> full(1200, 0x40);
  const std::vector<std::uint8_t> voice(160, 0x40);
  int sent = 0, carried = 0;
  for (int tick = 0; tick < 28 * 10; ++tick) {
    w.now += std::chrono::microseconds(1000000 / 28);
    for (const auto& g : guests) {
      for (int k = 0; k < 3 * 4; ++k, ++sent) carried += host.forward(w, g.id(), full).to == g.address;
      for (int k = 0; k < 3 * 2; ++k, ++sent) carried += host.forward(w, g.id(), voice).to == g.address;
      // What the guest sends up: its own state and acknowledgements.
      for (int k = 0; k < 4; ++k) (void)g.forward(w, host.id(), full);
    }
  }
  EXPECT_EQ(carried, sent);

  // Trying codes by lookup from one address: the burst, then four a second.
  const Peer searcher{seed_of(50), seed_of(51), at(77, 1)};
  int answered = 0;
  for (int i = 0; i < 100 * 60; ++i) {
    w.now += 10ms;
    Peer guess{seed_of(static_cast<std::uint8_t>(i)), {}, {}};
    answered += searcher.lookup(w, guess).has_value();
  }
  EXPECT_LE(answered, 24 + 4 * 60 + 1);
  EXPECT_GE(answered, 4 * 60);
  EXPECT_TRUE(w.logged("refused lookup: over its rate from 192.0.2.77:1"));
}

TEST(Relay, RefusalLinesAreCappedPerSecond) {
  World w;
  for (int i = 0; i < 500; ++i) (void)w.send(at(3, 3), Forward{{}, packet});
  EXPECT_EQ(w.log.size(), 20u);
  w.pass(1s);
  EXPECT_TRUE(w.logged("480 more refusals not logged"));
}

TEST(Relay, AnswersNothingARelaySends) {
  World w;
  const Peer host{seed_of(1), seed_of(2), at(1, 4000)};
  ASSERT_TRUE(registered(host.register_(w)));
  // A forged source aimed at another relay gets nothing going back and forth.
  const std::vector<Message> table = {
      ChallengeMsg{{}, at(1, 1)}, Registered{at(1, 1), 20}, Found{{}, false, {}, {}},
      Deliver{host.id(), packet}, Refused{Type::register_, Reason::held},
  };
  for (const auto& m : table) EXPECT_FALSE(w.send(host.address, m).sent) << m.index();
  std::vector<std::uint8_t> noise(1200, 0xc3);
  EXPECT_FALSE(w.send(host.address, noise).sent);
  noise[0] = kVersion + 1;  // a later version: told so, in a datagram no larger
  EXPECT_EQ(w.send(host.address, noise).refused(), Reason::version);
  EXPECT_FALSE(w.send(host.address, std::vector<std::uint8_t>{kVersion + 1, 1}).sent)
      << "a two-byte ask gets no four-byte answer";
}
