#pragma once
// The path layer's own datagrams, sent straight between two peers to find
// out whether a direct path works: a probe and its answer, both 82 bytes.
//
//   magic 0x21, kind (1 probe, 2 answer), from id[32], to id[32], nonce[16]
//
// The magic byte stays below 0x40, so no probe is taken for a QUIC packet,
// and differs from the relay's version byte. An answer echoes the probe's
// nonce, so only someone who saw the probe can confirm a path, and it is no
// larger than the probe, so answering amplifies nothing.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "room/transport.h"

namespace skarvel::net {

using Nonce = std::array<std::uint8_t, 16>;

struct Probe {
  enum class Kind : std::uint8_t { probe = 1, answer = 2 };
  Kind kind = Kind::probe;
  room::EndpointId from{};
  room::EndpointId to{};
  Nonce nonce{};
};

constexpr std::uint8_t kProbeMagic = 0x21;
constexpr std::size_t kProbeSize = 2 + 32 + 32 + 16;

// Whether a datagram claims to be a probe (its first byte); parse it to be sure.
inline bool looks_like_probe(std::span<const std::uint8_t> bytes) {
  return !bytes.empty() && bytes[0] == kProbeMagic;
}

std::optional<Probe> parse_probe(std::span<const std::uint8_t> bytes);
std::array<std::uint8_t, kProbeSize> write_probe(const Probe& p);

}  // namespace skarvel::net
