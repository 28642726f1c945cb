// Fuzzes the relay's datagram parser and its rules. Two endpoints are
// registered properly first, so forwards, moves and lookups meet hostile bytes
// too. Every datagram also reaches a registered endpoint's relay client as if
// from its relay's address: nothing it has not asked for may change its state. The input is a list of datagrams, each as: one byte choosing the sender
// (and how far the clock moves), a two-byte length, then the bytes. An id field
// of 32 equal bytes 0 or 1 stands for endpoint 0's or 1's real id, which no
// fuzzer would guess.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "relay/client.h"
#include "relay/relay.h"
#include "relay/sign.h"

using namespace skarvel::relay;

namespace {

const Clock::time_point start = Clock::time_point{} + std::chrono::hours(1);

Address at(std::uint8_t n) {
  Address a;
  a.family = n & 8 ? 6 : 4;
  a.ip[0] = 10, a.ip[3] = static_cast<std::uint8_t>(n & 3);
  a.port = static_cast<std::uint16_t>(1000 + (n & 7));
  return a;
}

Relay::Secret secret() {
  Relay::Secret s;
  s.fill(7);
  return s;
}

Seed seed_of(std::uint8_t b) {
  Seed s;
  s.fill(b);
  return s;
}

std::vector<std::uint8_t> bytes(const Message& m) {
  std::vector<std::uint8_t> b(kMaxDatagram);
  b.resize(write(m, b));
  return b;
}

void check(bool ok) {
  if (!ok) std::abort();
}

// Hello and registration of endpoints 0 and 1, the same on every run, made once;
// and a client registered at a relay of its own.
struct Setup {
  std::vector<std::pair<Address, std::vector<std::uint8_t>>> steps;
  Id ids[2];
  std::vector<std::vector<std::uint8_t>> client_sent;
  Client client{seed_of(21), seed_of(22), [this](std::span<const std::uint8_t> b) {
                  client_sent.emplace_back(b.begin(), b.end());
                }};
  Setup() {
    Relay own(secret(), Limits{}, [](const std::string&) {});
    client.start(start);
    for (std::size_t i = 0; i < client_sent.size() && i < 4; ++i)
      if (auto out = own.handle(at(9), client_sent[i], start)) client.on_datagram(out->bytes, start);
    check(client.state() == Client::State::registered);
    Relay r(secret(), Limits{}, [](const std::string&) {});
    for (std::uint8_t n = 0; n < 2; ++n) {
      ids[n] = key_of(seed_of(n + 1));
      const auto hello = bytes(Hello{ids[n]});
      auto c = r.handle(at(n), hello, start);
      const Parsed p = parse(c->bytes);
      const auto reg = bytes(make_register(seed_of(n + 1), seed_of(n + 11), std::get<ChallengeMsg>(*p.message).challenge, {}));
      steps.emplace_back(at(n), hello);
      steps.emplace_back(at(n), reg);
      (void)r.handle(at(n), reg, start);
    }
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Setup setup;
  setup.client_sent.clear();
  Limits limits;
  limits.max_endpoints = 8;
  limits.max_sources = 6;
  Relay relay(secret(), limits, [](const std::string& line) { check(!line.empty()); });
  Client client = setup.client;
  const auto outside = client.outside();
  for (const auto& [from, b] : setup.steps) (void)relay.handle(from, b, start);
  check(relay.endpoints() == 2);

  Clock::time_point now = start;
  std::size_t at_byte = 0;
  while (at_byte + 3 <= size) {
    const std::uint8_t who = data[at_byte];
    const std::size_t n = std::min<std::size_t>(data[at_byte + 1] << 8 | data[at_byte + 2], size - at_byte - 3);
    std::vector<std::uint8_t> copy(data + at_byte + 3, data + at_byte + 3 + n);
    at_byte += 3 + n;
    if (copy.size() >= 34 && (copy[2] == 0 || copy[2] == 1) &&
        std::all_of(copy.begin() + 2, copy.begin() + 34, [&](std::uint8_t b) { return b == copy[2]; })) {
      const Id id = setup.ids[copy[2]];
      std::copy(id.begin(), id.end(), copy.begin() + 2);
    }
    const std::span<const std::uint8_t> in(copy);
    now += std::chrono::milliseconds((who >> 4) * (who >> 4) * 300);
    if (who & 0x80) relay.sweep(now);

    const Parsed p = parse(in);
    if (p.message) check(bytes(*p.message) == std::vector<std::uint8_t>(in.begin(), in.end()));
    const Address from = at(who);
    if (auto out = relay.handle(from, in, now)) {
      if (out->to == from) check(out->bytes.size() <= in.size());
      else check(out->bytes.size() == in.size() && p.message && std::holds_alternative<Forward>(*p.message));
      check(parse(out->bytes).message.has_value());
    }
    check(relay.endpoints() <= limits.max_endpoints && relay.sources() <= limits.max_sources);
    // No guessable datagram answers a request of the client's: none is outstanding.
    (void)client.on_datagram(in, now);
    check(client.state() == Client::State::registered && client.outside() == outside);
  }
  return 0;
}
