// An endpoint's relay client against the real relay rules, datagrams passed by
// hand: registering, renewing, lookups, carried datagrams, a relay that
// restarts, a second instance of one id, lost datagrams, answers forged with
// the relay's address; and home relays.
#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <memory>
#include <set>

#include "relay/client.h"
#include "relay/relay.h"

using namespace skarvel::relay;
using namespace std::chrono_literals;

namespace {

Address at(std::uint8_t host, std::uint16_t port) {
  Address a;
  a.ip = {198, 51, 100, host};
  a.port = port;
  return a;
}

Seed seed_of(std::uint8_t b) {
  Seed s;
  s.fill(b);
  return s;
}

Relay::Secret secret(std::uint8_t b) {
  Relay::Secret s;
  s.fill(b);
  return s;
}

// A relay and its endpoints on one clock; datagrams wait in a queue until pumped.
class Net {
 public:
  struct Node {
    Address address;
    std::unique_ptr<Client> client;
    std::vector<Client::Event> events;
    std::vector<std::vector<std::uint8_t>> delivered;
    bool off = false;  // its app has closed: it neither sends nor hears
  };

  Net() { restart_relay(1); }

  void restart_relay(std::uint8_t key) {
    relay_ = std::make_unique<Relay>(secret(key), Limits{}, [](const std::string&) {});
  }

  Node& add(const Seed& id, const Seed& instance, Address where) {
    auto n = std::make_unique<Node>();
    Node* raw = n.get();
    n->address = where;
    n->client = std::make_unique<Client>(id, instance, [this, raw](std::span<const std::uint8_t> b) {
      queue_.push_back({raw, {b.begin(), b.end()}});
    });
    nodes_.push_back(std::move(n));
    return *raw;
  }

  // Carries every queued datagram to the relay and its answers back, until none is left.
  void pump() {
    while (!queue_.empty()) {
      auto [from, bytes] = std::move(queue_.front());
      queue_.pop_front();
      if (from->off) continue;
      if (drop_ > 0) {
        --drop_;
        continue;
      }
      auto out = relay_->handle(from->address, bytes, now);
      if (!out) continue;
      for (auto& n : nodes_) {
        if (n->address != out->to || n->off) continue;
        auto e = n->client->on_datagram(out->bytes, now);
        if (e.kind == Client::Event::Kind::delivered) n->delivered.emplace_back(e.payload.begin(), e.payload.end());
        n->events.push_back(e);
      }
    }
  }

  // Moves the clock in steps of 100 ms, ticking every client and sweeping the relay each second.
  void run(Clock::duration d) {
    for (const auto end = now + d; now < end;) {
      now += 100ms;
      for (auto& n : nodes_)
        if (!n->off) n->client->tick(now);
      if ((now - Clock::time_point{}) % 1s == 0s) relay_->sweep(now);
      pump();
    }
  }

  void forward(Node& from, const Client& to, std::span<const std::uint8_t> payload) {
    std::vector<std::uint8_t> b(kMaxDatagram);
    b.resize(from.client->wrap(to.id(), payload, b));
    queue_.push_back({&from, b});
    pump();
  }

  void drop_next(int n) { drop_ = n; }

  // A stranger's datagram with the relay's source address: the client hears it as the relay's.
  Client::Event forge(Node& to, const Message& m) {
    std::vector<std::uint8_t> b(kMaxDatagram);
    b.resize(write(m, b));
    return to.client->on_datagram(b, now);
  }
  // Whether the relay would tell a newcomer where `n` is.
  bool findable(const Node& n) {
    auto out = relay_->handle(at(250, 1), bytes_of(Lookup{n.client->id()}), now);
    const Parsed p = out ? parse(out->bytes) : Parsed{};
    const auto* f = p.message ? std::get_if<Found>(&*p.message) : nullptr;
    return f && f->held;
  }
  static std::vector<std::uint8_t> bytes_of(const Message& m) {
    std::vector<std::uint8_t> b(kMaxDatagram);
    b.resize(write(m, b));
    return b;
  }
  Clock::time_point now = Clock::time_point{} + 500s;

 private:
  std::unique_ptr<Relay> relay_;
  std::vector<std::unique_ptr<Node>> nodes_;
  std::deque<std::pair<Node*, std::vector<std::uint8_t>>> queue_;
  int drop_ = 0;
};

const std::uint8_t packet[] = {0x40, 1, 2};
const std::vector<std::uint8_t> packet_v(std::begin(packet), std::end(packet));

bool found_held(const Net::Node& n) {
  for (auto it = n.events.rbegin(); it != n.events.rend(); ++it)
    if (it->kind == Client::Event::Kind::found) return it->found.held;
  return false;
}

}  // namespace

TEST(RelayClient, RegistersLooksUpAndCarries) {
  Net net;
  auto& host = net.add(seed_of(1), seed_of(2), at(1, 4000));
  auto& guest = net.add(seed_of(3), seed_of(4), at(2, 4000));
  Locals inside;
  inside.list[0] = at(250, 4000), inside.count = 1;
  host.client->set_locals(inside);
  host.client->start(net.now);
  guest.client->start(net.now);
  net.pump();
  EXPECT_EQ(host.client->state(), Client::State::registered);
  EXPECT_EQ(host.client->outside(), host.address);

  guest.client->lookup(host.client->id());
  net.pump();
  ASSERT_EQ(guest.events.back().kind, Client::Event::Kind::found);
  EXPECT_EQ(guest.events.back().found.outside, host.address);
  EXPECT_EQ(guest.events.back().found.locals, inside);

  net.forward(guest, *host.client, packet);
  ASSERT_EQ(host.delivered.size(), 1u);
  EXPECT_EQ(host.delivered[0], packet_v);
  EXPECT_EQ(host.events.back().from, guest.client->id());

  std::vector<std::uint8_t> big(kMaxPayload + 1, 0x40), out(kMaxDatagram);
  EXPECT_EQ(host.client->wrap(guest.client->id(), big, out), 0u);
}

TEST(RelayClient, StaysRegisteredForMinutesWithoutTraffic) {
  Net net;
  auto& host = net.add(seed_of(1), seed_of(2), at(1, 4000));
  auto& guest = net.add(seed_of(3), seed_of(4), at(2, 4000));
  host.client->start(net.now);
  guest.client->start(net.now);
  net.run(5min);
  EXPECT_EQ(host.client->state(), Client::State::registered);
  guest.client->lookup(host.client->id());
  net.pump();
  EXPECT_TRUE(found_held(guest));
}

TEST(RelayClient, RegistersAgainWhenTheRelayForgetsIt) {
  Net net;
  auto& host = net.add(seed_of(1), seed_of(2), at(1, 4000));
  auto& guest = net.add(seed_of(3), seed_of(4), at(2, 4000));
  host.client->start(net.now);
  guest.client->start(net.now);
  net.pump();
  net.restart_relay(2);  // a restarted relay knows nobody
  net.forward(guest, *host.client, packet);
  EXPECT_EQ(guest.events.back().kind, Client::Event::Kind::registered) << "told it is unknown, it registers at once";
  EXPECT_TRUE(host.delivered.empty());
  net.run(1s);
  // The host finds out when its own forward is refused, and registers again too.
  net.forward(host, *guest.client, packet);
  net.forward(guest, *host.client, packet);
  EXPECT_EQ(host.delivered.size(), 1u);
}

TEST(RelayClient, ASecondInstanceWaitsUntilTheFirstIsGone) {
  Net net;
  auto& first = net.add(seed_of(1), seed_of(2), at(1, 4000));
  auto& second = net.add(seed_of(1), seed_of(8), at(3, 4000));
  first.client->start(net.now);
  net.pump();
  second.client->start(net.now);
  net.pump();
  EXPECT_EQ(second.client->state(), Client::State::held);
  net.run(30s);
  EXPECT_EQ(first.client->state(), Client::State::registered);
  EXPECT_EQ(second.client->state(), Client::State::held);

  // The first goes quiet (its app closed): the relay forgets it and the second gets the id.
  first.off = true;
  auto& watcher = net.add(seed_of(5), seed_of(6), at(4, 4000));
  watcher.client->start(net.now);
  net.run(90s);
  EXPECT_EQ(second.client->state(), Client::State::registered);
  watcher.client->lookup(second.client->id());
  net.pump();
  EXPECT_EQ(watcher.events.back().found.outside, second.address);
}

TEST(RelayClient, LostDatagramsAreAskedAgainAndAMoveIsRenewedAtOnce) {
  Net net;
  auto& host = net.add(seed_of(1), seed_of(2), at(1, 4000));
  net.drop_next(3);  // hello, then the retry's hello and its registration
  host.client->start(net.now);
  net.pump();
  EXPECT_EQ(host.client->state(), Client::State::asking);
  net.run(5s);
  EXPECT_EQ(host.client->state(), Client::State::registered);

  host.address = at(7, 4444);  // the network changed
  host.client->renew(net.now);
  net.pump();
  EXPECT_EQ(host.client->outside(), host.address);
}

TEST(RelayClient, AForgedHeldOrRegisteredEveryTwoSecondsDoesNotStopTheRenewals) {
  Net net;
  auto& host = net.add(seed_of(1), seed_of(2), at(1, 4000));
  host.client->start(net.now);
  net.pump();
  ASSERT_EQ(host.client->state(), Client::State::registered);
  // A refusal of a registration the host never sent, in every form a stranger can guess,
  // and a confirmation that would push the next renewal 40 s away.
  Refused held{Type::register_, Reason::held};
  held.challenge[0] = 7;
  const std::vector<std::pair<const char*, Message>> forged = {
      {"held", held},
      {"held, no challenge", Refused{Type::register_, Reason::held}},
      {"registered", Registered{at(66, 6), 40}},
  };
  std::uint64_t sent = 0;
  for (int t = 0; t < 35; ++t) {  // 70 s, past the relay's 60 s
    for (const auto& [what, m] : forged) {
      EXPECT_EQ(net.forge(host, m).kind, Client::Event::Kind::none) << what;
      ++sent;
    }
    EXPECT_EQ(host.client->state(), Client::State::registered) << "at " << 2 * t << " s";
    net.run(2s);
  }
  EXPECT_EQ(host.client->dropped().total(), sent);
  EXPECT_EQ(host.client->outside(), host.address) << "a forged registered moves nothing";
  EXPECT_TRUE(net.findable(host));
}

TEST(RelayClient, AnswersAreTakenOnlyForRequestsOutstandingAtTheRelay) {
  Net net;
  auto& host = net.add(seed_of(1), seed_of(2), at(1, 4000));
  auto& guest = net.add(seed_of(3), seed_of(4), at(2, 4000));
  host.client->start(net.now);
  guest.client->start(net.now);
  net.pump();
  const Id host_id = host.client->id();
  Found there{host_id, true, at(66, 6), {}};
  using Kind = Client::Event::Kind;

  // Lookups: unasked, for another nonce, for another id; then the real answer, once.
  EXPECT_EQ(net.forge(guest, there).kind, Kind::none) << "unasked";
  guest.client->lookup(host_id);
  there.nonce[3] = 1;
  EXPECT_EQ(net.forge(guest, there).kind, Kind::none) << "another nonce";
  EXPECT_EQ(guest.client->dropped().found, 2u);
  guest.events.clear();
  net.pump();
  ASSERT_EQ(guest.events.size(), 1u);
  EXPECT_EQ(guest.events[0].kind, Kind::found);
  EXPECT_EQ(guest.events[0].found.outside, host.address);

  // A challenge for no hello of ours: no registration goes out for it.
  EXPECT_EQ(net.forge(host, ChallengeMsg{{}, at(66, 6)}).kind, Kind::none);
  EXPECT_EQ(host.client->dropped().challenges, 1u);
  EXPECT_EQ(host.client->outside(), host.address);

  // A forward's refusal that names no forward of ours does not make it register again.
  std::vector<std::uint8_t> out(kMaxDatagram);
  out.resize(host.client->wrap(guest.client->id(), packet, out));
  Refused gone{Type::forward, Reason::not_registered};
  EXPECT_EQ(net.forge(host, gone).kind, Kind::none);
  EXPECT_EQ(host.client->state(), Client::State::registered);
  gone.tail = tail_of(out);  // only the relay (or whoever saw the forward) knows it
  EXPECT_EQ(net.forge(host, gone).kind, Kind::refused);
  EXPECT_EQ(host.client->state(), Client::State::asking) << "a refusal of a forward of ours is believed";
  EXPECT_EQ(net.forge(host, gone).kind, Kind::none) << "once";
  net.pump();
  EXPECT_EQ(host.client->state(), Client::State::registered);
  // Relay-bound messages, as if the relay sent them.
  EXPECT_EQ(net.forge(host, Hello{host_id}).kind, Kind::none);
  EXPECT_EQ(net.forge(host, Lookup{host_id}).kind, Kind::none);
  EXPECT_EQ(host.client->dropped().refused, 2u);
  EXPECT_EQ(host.client->dropped().other, 2u);
}

TEST(RelayClient, ARefusedRegistrationCountsOnlyWithItsOwnChallenge) {
  // One client against the relay, every datagram passed by hand so the registration stays outstanding.
  Relay relay(secret(1), Limits{}, [](const std::string&) {});
  std::vector<std::vector<std::uint8_t>> sent;
  Client client(seed_of(1), seed_of(2), [&](std::span<const std::uint8_t> b) { sent.emplace_back(b.begin(), b.end()); });
  const Address me = at(1, 4000);
  auto now = Clock::time_point{} + 500s;
  auto to_relay = [&](const std::vector<std::uint8_t>& b) {
    auto out = relay.handle(me, b, now);
    return out ? std::vector<std::uint8_t>(out->bytes.begin(), out->bytes.end()) : std::vector<std::uint8_t>{};
  };
  client.start(now);
  ASSERT_EQ(sent.size(), 1u);
  const auto challenge = to_relay(sent[0]);
  client.on_datagram(challenge, now);
  ASSERT_EQ(sent.size(), 2u) << "the registration";
  const Parsed reg = parse(sent[1]);
  ASSERT_TRUE(reg.message && std::holds_alternative<Register>(*reg.message));
  const Challenge mine = std::get<Register>(*reg.message).challenge;

  Refused held{Type::register_, Reason::held, mine};
  held.challenge[0] ^= 1;
  std::vector<std::uint8_t> b(kMaxDatagram);
  b.resize(write(held, b));
  EXPECT_EQ(client.on_datagram(b, now).kind, Client::Event::Kind::none) << "the wrong challenge";
  EXPECT_EQ(client.state(), Client::State::asking);
  EXPECT_EQ(client.dropped().refused, 1u);
  // The relay's own answer is taken.
  client.on_datagram(to_relay(sent[1]), now);
  EXPECT_EQ(client.state(), Client::State::registered);
  // And a refusal echoing the challenge now answers nothing outstanding.
  held.challenge = mine;
  b.resize(kMaxDatagram);
  b.resize(write(held, b));
  EXPECT_EQ(client.on_datagram(b, now).kind, Client::Event::Kind::none);
  EXPECT_EQ(client.state(), Client::State::registered);
}

TEST(HomeRelays, FirstTwoByRendezvousHashing) {
  const std::vector<std::string> five = {"a:1", "b:1", "c:1", "d:1", "e:1"};
  std::map<std::string, int> firsts;
  int moved = 0;
  for (int i = 0; i < 1000; ++i) {
    Id id{};
    id[0] = static_cast<std::uint8_t>(i), id[1] = static_cast<std::uint8_t>(i >> 8);
    const auto homes = home_relays(id, five);
    ASSERT_EQ(homes.size(), 2u);
    ASSERT_NE(homes[0], homes[1]);
    EXPECT_EQ(home_relays(id, five), homes) << "the same for every endpoint";
    ++firsts[homes[0]];
    // Dropping a relay that is not a home changes nothing; dropping the first moves the second up.
    std::vector<std::string> four;
    for (const auto& r : five)
      if (r != homes[0]) four.push_back(r);
    EXPECT_EQ(home_relays(id, four)[0], homes[1]);
    std::vector<std::string> other;
    for (const auto& r : five)
      if (r != homes[0] && r != homes[1]) other.push_back(r);
    auto kept = five;
    kept.erase(std::find(kept.begin(), kept.end(), other[0]));
    moved += home_relays(id, kept) != homes;
  }
  EXPECT_EQ(moved, 0);
  for (const auto& [r, n] : firsts) EXPECT_GT(n, 120) << r << " is the first home of its share of ids";
  EXPECT_EQ(home_relays(Id{}, {"only:1"}), std::vector<std::string>{"only:1"});
  EXPECT_TRUE(home_relays(Id{}, {}).empty());
}
