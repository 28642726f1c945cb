#pragma once
// The relay's datagrams. Every one starts with a version byte and a type byte.
// Version bytes stay below 0x40, so a relay datagram is never mistaken for a
// QUIC packet on the same socket (QUIC always sets the 0x40 bit of its first
// byte). Parsing is strict: a datagram with a wrong length, a field out of
// range or trailing bytes is no datagram at all.
//
//   hello      c->r  id[32], nonce[16], zero padding to 64 bytes in all
//   challenge  r->c  challenge[24], seen address[19], the hello's nonce[16]
//   register   c->r  id[32], instance[32], challenge[24], n, n x address[19] (n <= 4),
//                    id signature[64], instance signature[64]
//   registered r->c  seen address[19], refresh seconds (2), the register's challenge[24]
//   lookup     c->r  id[32], nonce[16], zero padding to 152 bytes in all
//   found      r->c  id[32], the lookup's nonce[16], held (1), [outside address[19], n, n x address[19]]
//   forward    c->r  to id[32], payload (1 to 1500 bytes)
//   deliver    r->c  from id[32], payload
//   refused    r->c  refused type (1), reason (1), then what the refused request was:
//                    a register's challenge[24], a forward's last 16 bytes, or
//                    nothing for a datagram in a version we do not speak
//
// An address is family (4 or 6), 16 address bytes (an IPv4 address in the
// first four, the rest zero) and a big-endian port other than 0.
// Requests are padded so that no answer is larger than what asked for it.
// Every answer names the request it answers (a nonce or challenge the
// endpoint chose or was given), so an endpoint takes no answer it did not ask
// for: one forged from the relay's address is only a datagram to drop.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>

namespace skarvel::relay {

// 2: answers echo their request's nonce, challenge or tail.
constexpr std::uint8_t kVersion = 2;
constexpr std::size_t kMaxLocals = 4;
constexpr std::size_t kMaxPayload = 1500;
constexpr std::size_t kMaxDatagram = 2 + 32 + kMaxPayload;
constexpr std::size_t kHelloSize = 64;
constexpr std::size_t kLookupSize = 152;
constexpr std::size_t kAddressSize = 19;

enum class Type : std::uint8_t {
  hello = 1, challenge = 2, register_ = 3, registered = 4, lookup = 5, found = 6,
  forward = 7, deliver = 8, refused = 9,
};

enum class Reason : std::uint8_t {
  version = 1,         // a datagram version this relay does not speak
  signature = 2,       // a signature that does not verify
  stale = 3,           // a challenge too old, from the future or made for another address or id
  replayed = 4,        // a challenge no newer than the one the registration already used
  held = 5,            // the id is held by another live instance
  not_registered = 6,  // a forward from an address with no registration
  unknown_target = 7,  // a forward to an id nobody holds here
  full = 8,            // no room for another registration
};

using Id = std::array<std::uint8_t, 32>;
using Signature = std::array<std::uint8_t, 64>;
using Challenge = std::array<std::uint8_t, 24>;
using Nonce = std::array<std::uint8_t, 16>;
// The last bytes of a forward, echoed in its refusal (a QUIC packet's authentication tag).
using Tail = std::array<std::uint8_t, 16>;

struct Address {
  std::uint8_t family = 4;
  std::array<std::uint8_t, 16> ip{};
  std::uint16_t port = 0;
  auto operator<=>(const Address&) const = default;
};

struct Locals {
  std::array<Address, kMaxLocals> list{};
  std::uint8_t count = 0;
  bool operator==(const Locals& o) const;
};

// New fields go last, so that older aggregate initialisers keep their meaning.
struct Hello { Id id; Nonce nonce{}; };
struct ChallengeMsg { Challenge challenge; Address seen; Nonce nonce{}; };
struct Register {
  Id id;
  Id instance;
  Challenge challenge;
  Locals locals;
  Signature id_signature;
  Signature instance_signature;
};
struct Registered { Address seen; std::uint16_t refresh_s = 0; Challenge challenge{}; };
struct Lookup { Id id; Nonce nonce{}; };
struct Found { Id id; bool held = false; Address outside; Locals locals; Nonce nonce{}; };
struct Forward { Id to; std::span<const std::uint8_t> payload; };
struct Deliver { Id from; std::span<const std::uint8_t> payload; };
// `challenge` when about a register, `tail` when about a forward, neither for a version.
struct Refused { Type about; Reason reason; Challenge challenge{}; Tail tail{}; };

using Message = std::variant<Hello, ChallengeMsg, Register, Registered, Lookup, Found, Forward, Deliver, Refused>;

// What a datagram holds. Spans inside the result point into `bytes`.
struct Parsed {
  std::optional<Message> message;
  // Set when the datagram is one of ours in a version we do not speak.
  bool other_version = false;
};
Parsed parse(std::span<const std::uint8_t> bytes);

// Writes one message into `out` (at least kMaxDatagram bytes); answers its size.
std::size_t write(const Message& message, std::span<std::uint8_t> out);

// The largest found there is: it fits in a lookup.
constexpr std::size_t kFoundMax = 2 + 32 + 16 + 1 + kAddressSize + 1 + kMaxLocals * kAddressSize;
static_assert(kFoundMax <= kLookupSize);

// What a forward's refusal echoes: the forward datagram's last 16 bytes.
Tail tail_of(std::span<const std::uint8_t> forward);

// The bytes both signatures of a registration cover: a fixed context text, the
// challenge, the id, the instance key and the local addresses.
constexpr std::size_t kSignedMax = 256;
std::size_t signed_part(const Register& r, std::span<std::uint8_t, kSignedMax> out);

// "1.2.3.4:5" or "[::1]:5".
std::string to_text(const Address& a);
bool is_v4(const Address& a);

}  // namespace skarvel::relay
