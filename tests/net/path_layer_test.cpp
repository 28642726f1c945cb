// The path layer's search for a direct path, with two loopback sockets and a
// hand-driven clock: probes and answers, who is answered, quiet paths.
#include <gtest/gtest.h>

#include <thread>

#include "net/path_layer.h"
#include "relay/sign.h"

namespace skarvel::net {
namespace {

using namespace std::chrono_literals;

TEST(Probe, OnlyWellFormedProbesParse) {
  Probe p{Probe::Kind::answer, {}, {}, {}};
  p.from[0] = 1;
  p.to[31] = 2;
  p.nonce[5] = 3;
  auto bytes = write_probe(p);
  auto back = parse_probe(bytes);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->kind, Probe::Kind::answer);
  EXPECT_EQ(back->from, p.from);
  EXPECT_EQ(back->to, p.to);
  EXPECT_EQ(back->nonce, p.nonce);

  struct Case {
    const char* what;
    std::size_t size;
    std::size_t at;
    std::uint8_t value;
  } cases[] = {
      {"short", kProbeSize - 1, 1, 1}, {"long", kProbeSize + 1, 1, 1},
      {"other magic", kProbeSize, 0, 0x22}, {"kind 0", kProbeSize, 1, 0}, {"kind 3", kProbeSize, 1, 3},
  };
  for (const auto& c : cases) {
    std::vector<std::uint8_t> b(bytes.begin(), bytes.end());
    b.resize(c.size);
    b[c.at] = c.value;
    EXPECT_FALSE(parse_probe(b)) << c.what;
  }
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
