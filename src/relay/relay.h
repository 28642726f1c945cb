#pragma once
// The relay and address lookup, free of sockets: one datagram in, at most one
// datagram out. The server in main.cpp feeds it from a UDP socket; tests and
// the fuzzer feed it directly with a clock of their own.
//
// An endpoint registers its id by signing a fresh challenge of ours with the
// id's key, and signing the same bytes with an instance key made once per run
// of its endpoint. Two runs that hold the same id key (two hosts with the same
// squad code) differ in their instance keys: while one instance is heard from,
// a second is refused and the first keeps the id; the same instance may move
// to a new address at once. Forwards are taken only from a registered address
// and carry the sender's registered id, so no sender names itself.
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <optional>
#include <span>
#include <string>

#include "relay/rate.h"
#include "relay/wire.h"

namespace skarvel::relay {

using namespace std::chrono_literals;

struct Limits {
  std::size_t max_endpoints = 100000;
  // Registrations from one IP address or IPv6 /64 (a household or a shared router).
  std::size_t max_per_ip = 64;
  // Sources (IPv4 addresses, IPv6 /64s) whose rates are tracked; the least recently heard goes first.
  std::size_t max_sources = 100000;
  // An endpoint neither registering nor forwarding for this long is forgotten.
  Clock::duration forget_after = 60s;
  // A challenge is good this long after we made it.
  Clock::duration challenge_life = 20s;
  // Told to endpoints: how often to register again.
  std::uint16_t refresh_s = 20;
  // Per source (IPv4 address or IPv6 /64). A relayed host of four sends about 1.1 MB/s in about
  // 1,000 datagrams (three guests' presence at 28 a second, voice, QUIC's own),
  // so these leave it room threefold.
  Rate datagrams{8000, 4000};
  Rate forward_bytes{8e6, 2e6};
  // Hellos and registrations (a registration is two, for its hello).
  Rate registers{10, 40};
  // Lookups: a guest needs a few per dial; trying all 308 million six-letter
  // codes at this rate takes one address about two and a half years.
  Rate lookups{4, 24};
  // Log lines of refusals per second; the rest are counted in one line.
  std::size_t refusal_lines_per_s = 20;
};

struct Send {
  Address to;
  std::span<const std::uint8_t> bytes;  // valid until the next call
};

class Relay {
 public:
  using Log = std::function<void(const std::string&)>;
  using Secret = std::array<std::uint8_t, 32>;

  Relay(const Secret& secret, const Limits& limits, Log log);

  std::optional<Send> handle(const Address& from, std::span<const std::uint8_t> datagram, Clock::time_point now);
  // Forgets silent endpoints and idle sources; call about once a second.
  void sweep(Clock::time_point now);

  std::size_t endpoints() const { return by_id_.size(); }
  std::size_t sources() const { return sources_.size(); }

 private:
  struct Endpoint {
    Id instance{};
    Address address;
    Locals locals;
    std::uint64_t last_challenge = 0;
    Clock::time_point heard;
  };
  struct Ip {
    std::uint8_t family;
    std::array<std::uint8_t, 16> ip;
    auto operator<=>(const Ip&) const = default;
  };
  struct Source {
    Ip ip;
    Clock::time_point heard;
    Bucket datagrams, forward_bytes, registers, lookups;
  };
  using Sources = std::list<Source>;
  // Whom rates and the registration cap count: an IPv4 address, or an IPv6 /64.
  static Ip ip_of(const Address& a);

  std::optional<Send> on_hello(const Address& from, const Hello& m, Source& src, Clock::time_point now);
  std::optional<Send> on_register(const Address& from, const Register& m, Source& src, Clock::time_point now);
  std::optional<Send> on_lookup(const Address& from, const Lookup& m, Source& src, Clock::time_point now);
  std::optional<Send> on_forward(const Address& from, const Forward& m, std::span<const std::uint8_t> datagram,
                                 Source& src, Clock::time_point now);

  Source& source(const Address& from, Clock::time_point now);
  bool alive(const Endpoint& e, Clock::time_point now) const { return now - e.heard < limits_.forget_after; }
  void forget(std::map<Id, Endpoint>::iterator it);
  Challenge make_challenge(std::uint64_t t, const Id& id, const Address& to) const;
  std::uint64_t micros(Clock::time_point now) const;
  std::optional<Send> reply(const Address& to, const Message& m);
  std::optional<Send> refuse(const Address& from, const Refused& refusal, Clock::time_point now,
                             const std::string& what);
  void note_refusal(const Address& from, const std::string& what, Clock::time_point now);

  Secret secret_;
  Limits limits_;
  Log log_;
  std::optional<Clock::time_point> start_;
  std::uint64_t last_issued_ = 0;

  std::map<Id, Endpoint> by_id_;
  std::map<Address, Id> by_address_;
  std::map<Ip, std::size_t> per_ip_;
  Sources sources_;  // most recently heard first
  std::map<Ip, Sources::iterator> source_of_;

  Clock::time_point log_second_{};
  std::size_t log_lines_ = 0;
  std::size_t log_dropped_ = 0;

  std::array<std::uint8_t, kMaxDatagram> out_{};
};

// A short, readable id for the log: the first 12 hexadecimal digits.
std::string short_text(const Id& id);

}  // namespace skarvel::relay
