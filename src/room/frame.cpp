/*
 * Packs messages into the byte layout given in the header, and splits received bytes back into
 * views. Lengths are checked before the bytes they cover are read, and the UTF-8 check also serves
 * callers that test payloads.
 */
#include "frame.h"

#include <algorithm>

namespace skarvel::room {

std::vector<std::uint8_t> build_frame(const OutMessage& message) {
  // The length has to fit the single byte at offset 10: a 300-byte id is sent as its first 255.
  const std::size_t n = std::min<std::size_t>(message.peer.size(), 255);
  const std::string_view text =
      (!message.left && message.text) ? std::string_view(*message.text) : std::string_view();
  std::vector<std::uint8_t> frame(frame_head + n + text.size());
  frame[0] = message.left ? kind_left : kind_state;
  frame[1] = message.left ? 0 : message.channel;
  const std::uint64_t seq = message.left ? 0 : message.seq;
  // Highest byte first: seq 258 puts 1 in frame[8] and 2 in frame[9].
  for (int i = 0; i < 8; ++i) frame[2 + i] = static_cast<std::uint8_t>(seq >> (56 - 8 * i));
  frame[10] = static_cast<std::uint8_t>(n);
  std::copy_n(message.peer.data(), n, frame.begin() + frame_head);
  std::copy(text.begin(), text.end(), frame.begin() + frame_head + n);
  return frame;
}

std::optional<FrameView> parse_frame(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < frame_head) return std::nullopt;
  const std::size_t n = bytes[10];
  // The id must be wholly present: n = 12 needs at least 23 bytes, and exactly 23 means an empty
  // payload.
  if (bytes.size() < frame_head + n) return std::nullopt;
  FrameView f;
  f.kind = bytes[0];
  f.channel = bytes[1];
  for (int i = 0; i < 8; ++i) f.seq = (f.seq << 8) | bytes[2 + i];
  const char* base = reinterpret_cast<const char*>(bytes.data());
  f.sender = std::string_view(base + frame_head, n);
  f.payload = std::string_view(base + frame_head + n, bytes.size() - frame_head - n);
  if (!valid_utf8(f.sender)) return std::nullopt;
  return f;
}

bool valid_utf8(std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = p + text.size();
  while (p < end) {
    const unsigned char c = *p;
    if (c < 0x80) {
      ++p;
      continue;
    }
    std::size_t len;
    std::uint32_t cp;
    if (c >= 0xC2 && c <= 0xDF) {
      len = 2;
      cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      len = 3;
      cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      len = 4;
      cp = c & 0x07;
    } else {
      return false;  // continuation byte, overlong lead (C0, C1) or above F4
    }
    // Must precede the loop, which reads up to p[len - 1].
    if (static_cast<std::size_t>(end - p) < len) return false;
    for (std::size_t i = 1; i < len; ++i) {
      if ((p[i] & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (p[i] & 0x3F);
    }
    // The lead byte alone can't settle these: E0 80 80 gives 0, ED A0 80 gives D800 and F4 90 80
    // 80 gives 110000, all refused.
    if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF))
      return false;  // overlong, beyond Unicode, or a surrogate
    p += len;
  }
  return true;
}

}  // namespace skarvel::room
