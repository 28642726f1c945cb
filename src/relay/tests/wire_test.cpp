// The relay's datagram formats: every message survives a round trip, and
// datagrams that break a rule are no message at all.
#include <gtest/gtest.h>

#include <vector>

#include "relay/wire.h"

using namespace skarvel::relay;

namespace {

// Address starts out zeroed, so bytes 4 to 15 of ip stay zero, which parse() demands of family 4.
// A port of 0 would be refused as well.
Address v4(std::uint8_t last, std::uint16_t port) {
  Address a;
  a.family = 4;
  a.ip[0] = 10, a.ip[3] = last;
  a.port = port;
  return a;
}

Address v6(std::uint16_t port) {
  Address a;
  a.family = 6;
  a.ip[0] = 0xfd, a.ip[15] = 7;
  a.port = port;
  return a;
}

Id id_of(std::uint8_t b) {
  Id id;
  id.fill(b);
  return id;
}

// A cannot be deduced from the argument, so callers name it, as in filled<Nonce>(1).
template <typename A>
A filled(std::uint8_t b) {
  A a;
  a.fill(b);
  return a;
}

// write() does not check the room it has, so the buffer starts at kMaxDatagram and is then cut to
// the size write() returns: 64 bytes for a Hello.
std::vector<std::uint8_t> bytes(const Message& m) {
  std::vector<std::uint8_t> out(kMaxDatagram);
  out.resize(write(m, out));
  return out;
}

const std::uint8_t payload[] = {0x40, 1, 2, 3, 4};

}  // namespace

TEST(RelayWire, EveryMessageRoundTrips) {
  Locals two;
  two.list[0] = v4(2, 5000), two.list[1] = v6(6000), two.count = 2;
  Register reg{id_of(1), id_of(2), {}, two, {}, {}};
  reg.challenge.fill(3), reg.id_signature.fill(4), reg.instance_signature.fill(5);
  // Covers each alternative of Message and the shapes that differ inside one: Found with and
  // without an address, Refused echoing a challenge, a tail or nothing. The payload spans point at
  // the array above, which outlives the table.
  const std::vector<Message> table = {
      Hello{id_of(9), filled<Nonce>(1)},
      ChallengeMsg{reg.challenge, v6(1), filled<Nonce>(2)},
      reg,
      Registered{v4(1, 2), 20, filled<Challenge>(3)},
      Lookup{id_of(8), filled<Nonce>(4)},
      Found{id_of(8), true, v4(3, 4), two, filled<Nonce>(5)},
      Found{id_of(8), false, {}, {}, filled<Nonce>(6)},
      Forward{id_of(7), payload},
      Deliver{id_of(6), payload},
      Refused{Type::register_, Reason::held, filled<Challenge>(7)},
      Refused{Type::forward, Reason::not_registered, {}, filled<Tail>(8)},
      Refused{Type::lookup, Reason::version},
  };
  for (const Message& m : table) {
    const auto b = bytes(m);
    SCOPED_TRACE(::testing::Message() << "type " << int(b[1]));
    ASSERT_LT(b[0], 0x40) << "never the first byte of a QUIC packet";
    const Parsed p = parse(b);
    ASSERT_TRUE(p.message);
    ASSERT_EQ(p.message->index(), m.index());
    // The message structs have no operator==, so writing the parsed message again and comparing
    // bytes takes its place. A parsed payload points into b, which must stay alive until here.
    EXPECT_EQ(bytes(*p.message), b);
  }
  EXPECT_EQ(bytes(Hello{}).size(), kHelloSize);
  EXPECT_EQ(bytes(Lookup{}).size(), kLookupSize);
}

TEST(RelayWire, AnswersAreNoLargerThanTheirRequests) {
  // Four locals give the longest Found: 2 + 32 + 16 + 1 + 19 + 1 + 4 x 19 = 147 bytes, against 152
  // for a Lookup.
  Locals full;
  full.count = kMaxLocals;
  for (auto& a : full.list) a = v6(9);
  // 2 + 24 + 19 + 16 = 61 bytes against 64, the narrowest margin in this test: a ChallengeMsg can
  // grow by three bytes before Hello needs more padding.
  EXPECT_LE(bytes(ChallengeMsg{{}, v6(1)}).size(), bytes(Hello{}).size());
  EXPECT_LE(bytes(Found{{}, true, v6(1), full}).size(), bytes(Lookup{}).size());
  EXPECT_EQ(bytes(Found{{}, true, v6(1), full}).size(), kFoundMax);
  EXPECT_LE(bytes(Registered{v6(1), 20}).size(), bytes(Register{}).size());
  EXPECT_LE(bytes(Refused{Type::register_, Reason::stale}).size(), bytes(Register{}).size());
  // The smallest forward there is (a payload of one byte) still covers its refusal.
  const std::uint8_t one[] = {0x40};
  // The refusal takes 2 + 2 + 16 = 20 bytes, the forward 2 + 32 + 1 = 35.
  EXPECT_LE(bytes(Refused{Type::forward, Reason::unknown_target}).size(), bytes(Forward{{}, one}).size());
}

TEST(RelayWire, ARefusalEchoesTheLastBytesOfTheForward) {
  // The datagram is 39 bytes long, so its tail spans offsets 23 to 38: the last 11 bytes of the id
  // and all 5 of the payload.
  const auto fwd = bytes(Forward{id_of(1), payload});
  const Tail t = tail_of(fwd);
  EXPECT_TRUE(std::equal(t.begin(), t.end(), fwd.end() - 16));
  const std::uint8_t shorter[] = {1, 2, 3};
  const Tail s = tail_of(shorter);
  EXPECT_EQ(s[15], 3);
  EXPECT_EQ(s[13], 1);
  EXPECT_EQ(s[12], 0) << "a datagram shorter than the tail sits at its end";
}

TEST(RelayWire, BrokenDatagramsAreRefused) {
  const auto hello = bytes(Hello{id_of(1)});
  const auto found = bytes(Found{id_of(1), true, v4(1, 9), {}});
  const auto fwd = bytes(Forward{id_of(1), payload});
  // These helpers take the vector by value, so each row damages its own copy and the valid
  // datagram can be used again.
  auto with = [](std::vector<std::uint8_t> b, std::size_t at, std::uint8_t v) {
    b[at] = v;
    return b;
  };
  auto cut = [](std::vector<std::uint8_t> b, std::size_t n) {
    b.resize(b.size() - n);
    return b;
  };
  // Appends zeros, which would pass as Hello padding, so only the fixed size check in parse()
  // refuses that row. After a version refusal the 24 extra bytes stay unread and done() is false.
  auto plus = [](std::vector<std::uint8_t> b, std::size_t n) {
    b.resize(b.size() + n, 0);
    return b;
  };
  const auto refused_register = bytes(Refused{Type::register_, Reason::held});
  // found: 2 header, 32 id, 16 nonce, 1 held, then the address: family at 51, ip 52..67, port 68..69, count 70.
  const std::vector<std::pair<const char*, std::vector<std::uint8_t>>> table = {
      {"empty", {}},
      {"one byte", {1}},
      {"a QUIC long header", with(hello, 0, 0xc0)},
      {"type 0", with(hello, 1, 0)},
      {"type past the last", with(hello, 1, 10)},
      {"hello short of its padding", cut(hello, 1)},
      {"hello padding not zero", with(hello, 63, 1)},
      {"hello padded past its size", plus(hello, 1)},
      {"lookup short of its padding", cut(bytes(Lookup{}), 1)},
      {"found held 2", with(found, 50, 2)},
      {"address family 5", with(found, 51, 5)},
      {"IPv4 with bytes past its four", with(found, 61, 1)},
      {"port 0", with(with(found, 68, 0), 69, 0)},
      {"five locals", with(found, 70, 5)},
      {"locals counted but missing", with(found, 70, 1)},
      {"found without its nonce", cut(bytes(Found{id_of(1), false, {}, {}}), 16)},
      {"trailing byte", plus(found, 1)},
      {"forward without payload", cut(fwd, sizeof payload)},
      {"forward over the largest payload", plus(fwd, kMaxPayload)},
      {"refused reason 0", bytes(Refused{Type::register_, Reason(0)})},
      {"refused reason past the last", bytes(Refused{Type::register_, Reason(9)})},
      {"refused register without its challenge", cut(refused_register, 24)},
      {"refused register with a byte more", plus(refused_register, 1)},
      {"refused forward without its tail", cut(bytes(Refused{Type::forward, Reason::unknown_target}), 16)},
      {"a register refused for a forward's reason", bytes(Refused{Type::register_, Reason::not_registered})},
      {"a forward refused for a register's reason", bytes(Refused{Type::forward, Reason::held})},
      {"a refused hello (the relay refuses none)", bytes(Refused{Type::hello, Reason::held})},
      {"a version refusal with an echo", plus(bytes(Refused{Type::register_, Reason::version}), 24)},
      {"challenge without the hello's nonce", cut(bytes(ChallengeMsg{{}, v4(1, 9)}), 16)},
      {"registered without the challenge", cut(bytes(Registered{v4(1, 9), 20}), 24)},
      {"registration cut short", cut(bytes(Register{}), 1)},
  };
  // other_version must stay false too: a first byte of 0xc0 is turned away before the version is
  // compared.
  for (const auto& [name, b] : table) {
    const Parsed p = parse(b);
    EXPECT_FALSE(p.message) << name;
    EXPECT_FALSE(p.other_version) << name;
  }
  // Version 3 is still below 0x40, so parse() reports another version without looking at the type.
  const Parsed later = parse(with(hello, 0, kVersion + 1));
  EXPECT_FALSE(later.message);
  EXPECT_TRUE(later.other_version) << "a later version of ours is told apart from noise";
}
