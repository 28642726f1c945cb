/*
 * Turns raw network bytes into text fit to print. clean_text walks its input one sequence at a
 * time, and the length utf8_length returns decides whether a piece is copied or replaced; hex_id
 * works alone.
 */
#include "net/text.h"

namespace skarvel::net {

namespace {

// Length of the valid UTF-8 sequence starting at s[0], or 0 when invalid.
std::size_t utf8_length(std::span<const std::uint8_t> s) {
  // Needs at least one byte; the loop in clean_text guarantees it.
  const std::uint8_t b = s[0];
  std::size_t n = 0;
  std::uint32_t cp = 0;
  if (b < 0x80) return 1;
  if (b >= 0xc2 && b <= 0xdf) { n = 2; cp = b & 0x1f; }
  else if (b >= 0xe0 && b <= 0xef) { n = 3; cp = b & 0x0f; }
  else if (b >= 0xf0 && b <= 0xf4) { n = 4; cp = b & 0x07; }
  else return 0;
  if (s.size() < n) return 0;
  for (std::size_t i = 1; i < n; ++i) {
    if ((s[i] & 0xc0) != 0x80) return 0;
    // For e2 82 ac, cp goes 0x02, 0x82, 0x20ac.
    cp = (cp << 6) | (s[i] & 0x3f);
  }
  // Overlong forms, surrogates and code points past U+10FFFF are invalid.
  if ((n == 3 && cp < 0x800) || (n == 4 && cp < 0x10000) || cp > 0x10ffff ||
      (cp >= 0xd800 && cp <= 0xdfff))
    return 0;
  return n;
}

}  // namespace

std::string clean_text(std::span<const std::uint8_t> bytes, std::size_t max_bytes) {
  std::string out;
  std::size_t i = 0;
  while (i < bytes.size()) {
    std::size_t n = utf8_length(bytes.subspan(i));
    std::string piece;
    if (n == 0) {
      piece = "?";
      n = 1;
    } else if (n == 1 && (bytes[i] < 0x20 || bytes[i] == 0x7f)) {
      piece = "?";
    } else {
      piece.assign(reinterpret_cast<const char*>(bytes.data() + i), n);
    }
    // With max_bytes 4, "abc" followed by a two-byte character stops at "abc".
    if (out.size() + piece.size() > max_bytes) break;
    out += piece;
    i += n;
  }
  return out;
}

std::string hex_id(const room::EndpointId& id) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string s;
  s.reserve(64);
  for (auto b : id) {
    s.push_back(digits[b >> 4]);
    s.push_back(digits[b & 15]);
  }
  return s;
}

}  // namespace skarvel::net
