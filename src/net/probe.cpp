#include "net/probe.h"

#include <algorithm>

namespace skarvel::net {

std::optional<Probe> parse_probe(std::span<const std::uint8_t> bytes) {
  if (bytes.size() != kProbeSize || bytes[0] != kProbeMagic) return std::nullopt;
  if (bytes[1] != 1 && bytes[1] != 2) return std::nullopt;
  Probe p;
  p.kind = static_cast<Probe::Kind>(bytes[1]);
  std::copy_n(bytes.begin() + 2, 32, p.from.begin());
  std::copy_n(bytes.begin() + 34, 32, p.to.begin());
  std::copy_n(bytes.begin() + 66, 16, p.nonce.begin());
  return p;
}

std::array<std::uint8_t, kProbeSize> write_probe(const Probe& p) {
  std::array<std::uint8_t, kProbeSize> out{};
  out[0] = kProbeMagic;
  out[1] = static_cast<std::uint8_t>(p.kind);
  std::copy(p.from.begin(), p.from.end(), out.begin() + 2);
  std::copy(p.to.begin(), p.to.end(), out.begin() + 34);
  std::copy(p.nonce.begin(), p.nonce.end(), out.begin() + 66);
  return out;
}

}  // namespace skarvel::net
