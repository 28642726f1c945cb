#pragma once
// Small text helpers for what the network hands us.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "room/transport.h"

namespace skarvel::net {

// A peer's text made safe to show and to put in JSON: valid UTF-8 only,
// control characters and broken sequences replaced by '?', at most
// `max_bytes` bytes (cut at a character boundary).
std::string clean_text(std::span<const std::uint8_t> bytes, std::size_t max_bytes = 200);

// The 64 lower-case hexadecimal digits of an endpoint id.
std::string hex_id(const room::EndpointId& id);

}  // namespace skarvel::net
