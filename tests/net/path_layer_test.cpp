// The path layer's search for a direct path, with loopback sockets and a
// hand-driven clock: probes and answers, who is answered, quiet paths, and
// what forged lookup answers and probe answers cannot do.
#include <gtest/gtest.h>

#include <thread>

#include "net/path_layer.h"
#include "relay/sign.h"

namespace skarvel::net {
namespace {

using namespace std::chrono_literals;

relay::Seed seed_of(std::uint8_t tag) {
  relay::Seed s;
  s.fill(tag);
  return s;
}

TEST(Probe, OnlyWellFormedProbesParseAndOnlyThePeerSignsItsAnswer) {
  const room::EndpointId a = relay::key_of(seed_of(1)), b = relay::key_of(seed_of(2));
  Probe probe{Probe::Kind::probe, a, b, {}};
  probe.nonce[5] = 3;
  const auto request = write_probe(probe);
  const Probe answer = answer_to(*parse_probe(request), seed_of(2), b);
  const auto bytes = write_probe(answer);
  EXPECT_EQ(request.size(), bytes.size()) << "answering amplifies nothing";
  auto back = parse_probe(bytes);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->kind, Probe::Kind::answer);
  EXPECT_EQ(back->from, b);
  EXPECT_EQ(back->to, a);
  EXPECT_EQ(back->nonce, probe.nonce);
  EXPECT_TRUE(signed_by_sender(*back));

  struct Case {
    const char* what;
    std::size_t size;
    std::size_t at;
    std::uint8_t value;
  } cases[] = {
      {"short", kProbeSize - 1, 1, 1}, {"long", kProbeSize + 1, 1, 1},
      {"other magic", kProbeSize, 0, 0x22}, {"kind 0", kProbeSize, 1, 0}, {"kind 3", kProbeSize, 1, 3},
      {"a probe's padding not zero", kProbeSize, kProbeSize - 1, 1},
  };
  for (const auto& c : cases) {
    std::vector<std::uint8_t> b(request.begin(), request.end());
    b.resize(c.size);
    b[c.at] = c.value;
    EXPECT_FALSE(parse_probe(b)) << c.what;
  }

  // Answers that are not the peer's own: each field changed after signing, or signed by another key.
  auto changed = [&](auto edit) {
    Probe p = answer;
    edit(p);
    return signed_by_sender(p);
  };
  EXPECT_FALSE(changed([](Probe& p) { p.nonce[0] ^= 1; })) << "another nonce";
  EXPECT_FALSE(changed([](Probe& p) { p.to[0] ^= 1; })) << "to someone else";
  EXPECT_FALSE(changed([](Probe& p) { p.signature.fill(0); })) << "no signature";
  EXPECT_FALSE(changed([](Probe& p) { p.kind = Probe::Kind::probe; })) << "a probe";
  Probe other = answer_to(probe, seed_of(3), relay::key_of(seed_of(3)));
  other.from = b;
  EXPECT_FALSE(signed_by_sender(other)) << "signed by a stranger in b's name";
}

// One side: a socket, its path layer and its identity.
struct Side {
  explicit Side(asio::io_context& io, std::uint8_t tag, bool probing = true)
      : socket(io, Udp::endpoint(asio::ip::make_address("127.0.0.1"), 0)), paths(socket, probing, times()) {
    seed.fill(tag);
    id = relay::key_of(seed);
    paths.set_identity(id, seed, seed);
    socket.non_blocking(true);
  }
  static PathTimes times() {
    PathTimes t;
    t.quiet = 1500ms;
    return t;
  }
  Udp::endpoint address() const { return socket.local_endpoint(); }
  // The next datagram waiting on the socket, if one is.
  std::optional<std::pair<Udp::endpoint, std::vector<std::uint8_t>>> next() {
    std::array<std::uint8_t, 2048> buf;
    Udp::endpoint from;
    asio::error_code ec;
    const std::size_t got = socket.receive_from(asio::buffer(buf), from, 0, ec);
    if (ec) return std::nullopt;
    return std::pair(from, std::vector<std::uint8_t>(buf.begin(), buf.begin() + static_cast<std::ptrdiff_t>(got)));
  }
  // Hands every datagram waiting on the socket to the path layer; answers how many.
  int pump(Clock::time_point now) {
    int n = 0;
    std::array<std::uint8_t, 2048> buf;
    for (;;) {
      Udp::endpoint from;
      asio::error_code ec;
      const std::size_t got = socket.receive_from(asio::buffer(buf), from, 0, ec);
      if (ec) return n;
      ++n;
      paths.on_probe(from, {buf.data(), got}, now);
    }
  }
  Udp::socket socket;
  PathLayer paths;
  relay::Seed seed{};
  room::EndpointId id{};
};

relay::Found found_at(const room::EndpointId& id, const Udp::endpoint& at) {
  relay::Found f;
  f.id = id;
  f.held = true;
  f.outside = wire_address(at);
  return f;
}

// Lets datagrams on loopback arrive before pumping.
void settle() { std::this_thread::sleep_for(20ms); }

// Both sides probe and answer until a has a direct path to b.
void go_direct(Side& a, Side& b, Clock::time_point now) {
  a.paths.tick(now);
  b.paths.tick(now);
  settle();
  b.pump(now);
  a.pump(now);
  settle();
  b.pump(now);
  a.pump(now);
}

std::vector<std::uint8_t> bytes_of(const relay::Message& m) {
  std::vector<std::uint8_t> b(relay::kMaxDatagram);
  b.resize(relay::write(m, b));
  return b;
}

TEST(PathLayer, BothSidesProbingGoDirectAndAQuietPathFallsBack) {
  asio::io_context io;
  Side a(io, 1), b(io, 2);
  const auto to_b = a.paths.attach_relayed(b.id, 0), to_a = b.paths.attach_relayed(a.id, 0);
  auto now = Clock::now();
  a.paths.set_candidates(to_b, found_at(b.id, b.address()), now);
  b.paths.set_candidates(to_a, found_at(a.id, a.address()), now);
  EXPECT_FALSE(a.paths.direct(to_b));

  a.paths.tick(now);
  b.paths.tick(now);
  settle();
  b.pump(now);  // a's probe: b answers
  a.pump(now);  // b's probe and answer: a answers, and is direct
  settle();
  b.pump(now);
  EXPECT_TRUE(a.paths.direct(to_b));
  EXPECT_TRUE(b.paths.direct(to_a));
  EXPECT_EQ(a.paths.address_of(to_b), b.address());
  EXPECT_TRUE(a.paths.from_peer(to_b, b.address()));
  EXPECT_TRUE(a.paths.switched_lately(to_b, now));

  // b goes silent: a keeps probing along the path, then gives it up.
  now += 1000ms;
  a.paths.tick(now);
  EXPECT_TRUE(a.paths.direct(to_b));
  now += 600ms;
  a.paths.tick(now);
  EXPECT_FALSE(a.paths.direct(to_b));
  // And finds it again once b answers.
  settle();
  b.pump(now);
  now += 300ms;
  a.paths.tick(now);
  settle();
  b.pump(now);
  a.pump(now);
  EXPECT_TRUE(a.paths.direct(to_b));
}

TEST(PathLayer, ProbesAreAnsweredOnlyAtAddressesTheRelayGave) {
  asio::io_context io;
  Side a(io, 1), b(io, 2), stranger(io, 3);
  const auto to_b = a.paths.attach_relayed(b.id, 0);
  const auto to_a = b.paths.attach_relayed(a.id, 0);
  const auto now = Clock::now();
  // a knows b only at an address that is not b's.
  a.paths.set_candidates(to_b, found_at(b.id, stranger.address()), now);
  b.paths.set_candidates(to_a, found_at(a.id, a.address()), now);
  b.paths.tick(now);
  settle();
  EXPECT_EQ(a.pump(now), 1);
  settle();
  EXPECT_EQ(b.pump(now), 0);  // no answer went to b
  EXPECT_FALSE(b.paths.direct(to_a));
  EXPECT_FALSE(a.paths.from_peer(to_b, b.address()));

  // An answer with a nonce nobody sent confirms nothing.
  const auto forged = write_probe(Probe{Probe::Kind::answer, a.id, b.id, Nonce{}});
  a.socket.send_to(asio::buffer(forged), b.address());
  settle();
  b.pump(now);
  EXPECT_FALSE(b.paths.direct(to_a));
  EXPECT_EQ(b.paths.dropped().unasked, 1u);
}

// The guest's side of a squad: a path layer with a relay (a bare socket the test reads), its peer
// the host found there, and a stranger who can send from anywhere but cannot sign as the host.
struct Squad {
  asio::io_context io;
  Side guest{io, 1}, host{io, 2}, stranger{io, 3};
  Udp::socket relay{io, Udp::endpoint(asio::ip::make_address("127.0.0.1"), 0)};
  VirtualAddress to_host{}, to_guest{};
  Clock::time_point now = Clock::now();

  Squad() {
    guest.paths.add_relay("relay", relay.local_endpoint());
    guest.paths.use_relay(0, now);
    to_host = guest.paths.attach_relayed(host.id, 0);
    to_guest = host.paths.attach_relayed(guest.id, 0);
    guest.paths.set_candidates(to_host, found_at(host.id, host.address()), now);
    host.paths.set_candidates(to_guest, found_at(guest.id, guest.address()), now);
    go_direct(guest, host, now);
  }
  // The nonce of the guest's latest lookup at the relay.
  relay::Nonce asked() {
    settle();
    std::optional<relay::Nonce> n;
    std::array<std::uint8_t, relay::kMaxDatagram> buf;
    asio::error_code ec;
    relay.non_blocking(true);
    for (;;) {
      const std::size_t got = relay.receive(asio::buffer(buf), 0, ec);
      if (ec) break;
      const auto p = relay::parse({buf.data(), got});
      if (p.message && std::holds_alternative<relay::Lookup>(*p.message)) n = std::get<relay::Lookup>(*p.message).nonce;
    }
    EXPECT_TRUE(n) << "the guest asked the relay";
    return n.value_or(relay::Nonce{});
  }
  relay::Client::Event from_relay(const relay::Message& m) { return guest.paths.on_relay(0, bytes_of(m), now); }
};

TEST(PathLayer, ForgedLookupAnswersAreDroppedAndCounted) {
  Squad s;
  ASSERT_TRUE(s.guest.paths.direct(s.to_host));
  using Kind = relay::Client::Event::Kind;
  relay::Found elsewhere = found_at(s.host.id, s.stranger.address());

  EXPECT_EQ(s.from_relay(elsewhere).kind, Kind::none) << "unasked";
  s.guest.paths.lookup(0, s.host.id);
  const relay::Nonce asked = s.asked();
  elsewhere.nonce = asked;
  elsewhere.nonce[0] ^= 1;
  EXPECT_EQ(s.from_relay(elsewhere).kind, Kind::none) << "another nonce";
  relay::Found other_id = found_at(relay::key_of(seed_of(9)), s.stranger.address());
  other_id.nonce = asked;
  EXPECT_EQ(s.from_relay(other_id).kind, Kind::none) << "another id";
  EXPECT_EQ(s.guest.paths.dropped().relay, 3u);
  EXPECT_FALSE(s.guest.paths.found(0, s.host.id));
  EXPECT_FALSE(s.guest.paths.from_peer(s.to_host, s.stranger.address())) << "the stranger feeds no connection";
  s.guest.paths.tick(s.now + 300ms);
  settle();
  EXPECT_FALSE(s.stranger.next()) << "nor gets probed";
  EXPECT_EQ(s.guest.paths.address_of(s.to_host), s.host.address());
}

TEST(PathLayer, AProbeAnswerMovesThePathOnlyWithThePeersSignature) {
  Squad s;
  ASSERT_TRUE(s.guest.paths.direct(s.to_host));
  // Even a lookup answer the guest asked for names the stranger (a relay that lies, or a local
  // address of the host's that on the guest's network is someone else's): the path stays.
  s.guest.paths.lookup(0, s.host.id);
  relay::Found listed = found_at(s.host.id, s.stranger.address());
  listed.nonce = s.asked();
  EXPECT_EQ(s.from_relay(listed).kind, relay::Client::Event::Kind::found);
  EXPECT_TRUE(s.guest.paths.direct(s.to_host)) << "a direct path stays though the host no longer lists it";

  s.now += 100ms;
  s.guest.paths.tick(s.now);
  settle();
  std::optional<Probe> probe;
  while (auto d = s.stranger.next())
    if (auto p = parse_probe(d->second); p && p->kind == Probe::Kind::probe) probe = p;
  ASSERT_TRUE(probe) << "the guest searches the newly listed address";

  // The stranger answers with the probe's nonce: unsigned, signed in the host's name with its own
  // key, and from an address never listed.
  Probe unsigned_answer{Probe::Kind::answer, s.host.id, s.guest.id, probe->nonce, {}};
  Probe own_key = answer_to(*probe, s.stranger.seed, s.stranger.id);
  own_key.from = s.host.id;
  for (const auto& forged : {unsigned_answer, own_key})
    s.stranger.socket.send_to(asio::buffer(write_probe(forged)), s.guest.address());
  Side elsewhere(s.io, 4);
  elsewhere.socket.send_to(asio::buffer(write_probe(own_key)), s.guest.address());
  settle();
  s.guest.pump(s.now);
  EXPECT_EQ(s.guest.paths.address_of(s.to_host), s.host.address());
  EXPECT_EQ(s.guest.paths.dropped().forged, 2u);
  EXPECT_EQ(s.guest.paths.dropped().unasked, 1u);

  // The host moves to a new address (a new socket, its own key): once it answers there, the path
  // moves there.
  Side moved(s.io, 2);
  const auto back_to_guest = moved.paths.attach_relayed(s.guest.id, 0);
  moved.paths.set_candidates(back_to_guest, found_at(s.guest.id, s.guest.address()), s.now);
  s.guest.paths.lookup(0, s.host.id);
  relay::Found at_new = found_at(s.host.id, moved.address());
  at_new.nonce = s.asked();
  s.from_relay(at_new);
  EXPECT_EQ(s.guest.paths.address_of(s.to_host), s.host.address()) << "not before the proof";
  s.now += 100ms;
  s.guest.paths.tick(s.now);
  settle();
  moved.pump(s.now);
  settle();
  s.guest.pump(s.now);
  EXPECT_EQ(s.guest.paths.address_of(s.to_host), moved.address());
  EXPECT_EQ(s.guest.paths.dropped().forged, 2u);
}

TEST(PathLayer, OnlyFreshSignedAnswersKeepADirectPathAlive) {
  Squad s;
  ASSERT_TRUE(s.guest.paths.direct(s.to_host));
  // One keep-alive and the host's signed answer, kept by whoever saw it go by.
  s.now += 300ms;
  s.guest.paths.tick(s.now);
  settle();
  s.host.pump(s.now);
  settle();
  auto answer = s.guest.next();
  ASSERT_TRUE(answer);
  ASSERT_EQ(answer->first, s.host.address());
  s.guest.paths.on_probe(answer->first, answer->second, s.now);
  // The host goes silent. Its answer played again, and probes in its name, from its very address
  // every 300 ms, do not keep the path.
  const auto probe = write_probe(Probe{Probe::Kind::probe, s.host.id, s.guest.id, {}});
  const auto silent_from = s.now;
  while (s.guest.paths.direct(s.to_host) && s.now - silent_from < 3s) {
    s.now += 300ms;
    s.host.socket.send_to(asio::buffer(answer->second), s.guest.address());
    s.host.socket.send_to(asio::buffer(probe), s.guest.address());
    settle();
    s.guest.pump(s.now);
    s.guest.paths.tick(s.now);
    while (s.host.next()) {
    }  // the host's app is gone: what reaches it is lost
  }
  EXPECT_FALSE(s.guest.paths.direct(s.to_host));
  EXPECT_LE(s.now - silent_from, 1800ms) << "back on the relay once quiet for 1.5 s";
  EXPECT_GE(s.guest.paths.dropped().unasked, 4u);
}

TEST(PathLayer, AFloodOfForgedAnswersCostsABoundedNumberOfSignatureChecks) {
  asio::io_context io;
  Side a(io, 1), b(io, 2);
  const auto to_b = a.paths.attach_relayed(b.id, 0);
  const auto to_a = b.paths.attach_relayed(a.id, 0);
  auto now = Clock::now();
  a.paths.set_candidates(to_b, found_at(b.id, b.address()), now);
  b.paths.set_candidates(to_a, found_at(a.id, a.address()), now);
  a.paths.tick(now);
  settle();
  auto d = b.next();
  ASSERT_TRUE(d);
  const auto probe = parse_probe(d->second);
  ASSERT_TRUE(probe);
  // Whoever sees the probe (on the path, or at the probed address) sends answers with its nonce.
  const auto forged = write_probe(Probe{Probe::Kind::answer, b.id, a.id, probe->nonce, {}});
  for (int i = 0; i < 200; ++i) b.socket.send_to(asio::buffer(forged), a.address());
  settle();
  const int got = a.pump(now);
  ASSERT_GT(got, PathLayer::kSignatures.burst);
  const auto dropped = a.paths.dropped();
  EXPECT_EQ(dropped.forged, static_cast<std::uint64_t>(PathLayer::kSignatures.burst));
  EXPECT_EQ(dropped.forged + dropped.unchecked, static_cast<std::uint64_t>(got));
  EXPECT_FALSE(a.paths.direct(to_b));
  // A second later the peer's own answer is checked again, and taken.
  now += 1s;
  b.paths.on_probe(a.address(), d->second, now);
  settle();
  a.pump(now);
  EXPECT_TRUE(a.paths.direct(to_b));
}

TEST(PathLayer, WithoutProbingPeersStayRelayedAndGivenAddressesStayDirect) {
  asio::io_context io;
  Side a(io, 1, false), b(io, 2);
  const auto to_b = a.paths.attach_relayed(b.id, 0), to_a = b.paths.attach_relayed(a.id, 0);
  const auto now = Clock::now();
  a.paths.set_candidates(to_b, found_at(b.id, b.address()), now);
  b.paths.set_candidates(to_a, found_at(a.id, a.address()), now);
  a.paths.tick(now);
  b.paths.tick(now);
  settle();
  EXPECT_EQ(b.pump(now), 0);  // a sent nothing
  a.pump(now);                // and answers nothing
  settle();
  b.pump(now);
  EXPECT_FALSE(a.paths.direct(to_b));
  EXPECT_FALSE(b.paths.direct(to_a));

  const auto fixed = a.paths.attach(b.address());
  a.paths.tick(now + 10s);
  EXPECT_TRUE(a.paths.direct(fixed));
  EXPECT_EQ(a.paths.find(b.address())->index, fixed.index);
  a.paths.detach(fixed);
  EXPECT_FALSE(a.paths.find(b.address()));
}

}  // namespace
}  // namespace skarvel::net
