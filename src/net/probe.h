#pragma once
// The path layer's own datagrams, sent straight between two peers to find
// out whether a direct path works: a probe and its answer, both 146 bytes.
//
//   probe   magic 0x21, kind 1, from id[32], to id[32], nonce[16], zero padding to 146 bytes
//   answer  magic 0x21, kind 2, from id[32], to id[32], nonce[16], signature[64]
//
// The magic byte stays below 0x40, so no probe is taken for a QUIC packet,
// and differs from the relay's version bytes. An answer echoes the probe's
// nonce, so only someone who saw the probe can answer it, and carries the
// answerer's Ed25519 signature (its endpoint id is its public key) over a
// fixed context text, both ids and the nonce, so only the peer itself can:
// whoever else receives a probe, at an address it was sent to by mistake or
// by a forged lookup answer, cannot make the path its own. The probe is
// padded to the answer's size, so answering amplifies nothing.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "relay/sign.h"
#include "room/transport.h"

namespace skarvel::net {

using Nonce = std::array<std::uint8_t, 16>;

struct Probe {
  enum class Kind : std::uint8_t { probe = 1, answer = 2 };
  Kind kind = Kind::probe;
  room::EndpointId from{};
  room::EndpointId to{};
  Nonce nonce{};
  relay::Signature signature{};  // answers only
};

constexpr std::uint8_t kProbeMagic = 0x21;
constexpr std::size_t kProbeSize = 2 + 32 + 32 + 16 + 64;

// Whether a datagram claims to be a probe (its first byte); parse it to be sure.
inline bool looks_like_probe(std::span<const std::uint8_t> bytes) {
  return !bytes.empty() && bytes[0] == kProbeMagic;
}

std::optional<Probe> parse_probe(std::span<const std::uint8_t> bytes);
std::array<std::uint8_t, kProbeSize> write_probe(const Probe& p);

// The answer to `probe` by the endpoint whose key's seed is `seed` (its id is `self`, the probe's `to`).
Probe answer_to(const Probe& probe, const relay::Seed& seed, const room::EndpointId& self);
// Whether an answer carries its sender's own signature.
bool signed_by_sender(const Probe& answer);

}  // namespace skarvel::net
