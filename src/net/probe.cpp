/*
 * Encodes, decodes and signs the fixed-size probe and answer datagrams. parse_probe() checks the
 * layout only; whether the peer really signed an answer is a separate step, signed_by_sender(), so
 * a caller can make cheaper checks in between. Signing and verifying take their bytes from one
 * helper, because any difference between the two would make good answers fail.
 */
#include "net/probe.h"

#include <algorithm>
#include <string_view>

namespace skarvel::net {
namespace {

constexpr std::string_view kContext = "skarvel-path-answer-v1";
constexpr std::size_t kSignedSize = kContext.size() + 32 + 32 + 16;

// Joins the 22 context bytes, both ids and the nonce, 102 bytes in all. Each part has a fixed
// length, so the parts need no separators.
std::array<std::uint8_t, kSignedSize> signed_part(const Probe& p) {
  std::array<std::uint8_t, kSignedSize> out{};
  auto at = std::copy(kContext.begin(), kContext.end(), out.begin());
  at = std::copy(p.from.begin(), p.from.end(), at);
  at = std::copy(p.to.begin(), p.to.end(), at);
  std::copy(p.nonce.begin(), p.nonce.end(), at);
  return out;
}

}  // namespace

std::optional<Probe> parse_probe(std::span<const std::uint8_t> bytes) {
  if (bytes.size() != kProbeSize || bytes[0] != kProbeMagic) return std::nullopt;
  // Tested before the cast below, so kind can only hold one of its named values.
  if (bytes[1] != 1 && bytes[1] != 2) return std::nullopt;
  Probe p;
  p.kind = static_cast<Probe::Kind>(bytes[1]);
  std::copy_n(bytes.begin() + 2, 32, p.from.begin());
  std::copy_n(bytes.begin() + 34, 32, p.to.begin());
  std::copy_n(bytes.begin() + 66, 16, p.nonce.begin());
  const auto tail = bytes.subspan(82);
  if (p.kind == Probe::Kind::answer) std::copy(tail.begin(), tail.end(), p.signature.begin());
  // A probe's padding carries nothing.
  else if (std::any_of(tail.begin(), tail.end(), [](std::uint8_t b) { return b != 0; })) return std::nullopt;
  return p;
}

std::array<std::uint8_t, kProbeSize> write_probe(const Probe& p) {
  std::array<std::uint8_t, kProbeSize> out{};
  out[0] = kProbeMagic;
  out[1] = static_cast<std::uint8_t>(p.kind);
  std::copy(p.from.begin(), p.from.end(), out.begin() + 2);
  std::copy(p.to.begin(), p.to.end(), out.begin() + 34);
  std::copy(p.nonce.begin(), p.nonce.end(), out.begin() + 66);
  if (p.kind == Probe::Kind::answer) std::copy(p.signature.begin(), p.signature.end(), out.begin() + 82);
  return out;
}

Probe answer_to(const Probe& probe, const relay::Seed& seed, const room::EndpointId& self) {
  // The two ids swap places and the nonce is carried over unchanged.
  Probe a{Probe::Kind::answer, self, probe.from, probe.nonce, {}};
  a.signature = relay::sign(seed, self, signed_part(a));
  return a;
}

bool signed_by_sender(const Probe& answer) {
  return answer.kind == Probe::Kind::answer && relay::verify(answer.from, signed_part(answer), answer.signature);
}

}  // namespace skarvel::net
