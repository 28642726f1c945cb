#pragma once
// The wire message of a room: one frame per unidirectional stream.
//   offset 0   kind      1 byte   1 = state, 2 = left (anything but 2 reads as state)
//   offset 1   channel   1 byte
//   offset 2   sequence  8 bytes  unsigned, big-endian
//   offset 10  n         1 byte   length of the sender id
//   offset 11  sender    n bytes  short id of the member who wrote it, UTF-8
//   offset 11+n payload  rest     the message text, UTF-8; empty in a left
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace skarvel::room {

constexpr std::uint8_t kind_state = 1;
constexpr std::uint8_t kind_left = 2;
constexpr std::size_t frame_head = 11;            // bytes before the sender id
constexpr std::size_t longest_stream = 65'536;    // a reader accepts no more
constexpr std::size_t longest_text = 65'472;      // the longest text a member sends

// An item of a link's outgoing queue.
struct OutMessage {
  bool left = false;                       // a Left (departure) rather than a State
  std::string peer;                        // writer of the message, or who left
  std::uint8_t channel = 0;
  std::uint64_t seq = 0;
  std::shared_ptr<const std::string> text;  // shared by every link it is queued on

  static OutMessage state(std::string peer, std::uint8_t channel, std::uint64_t seq,
                          std::shared_ptr<const std::string> text) {
    return OutMessage{false, std::move(peer), channel, seq, std::move(text)};
  }
  static OutMessage departure(std::string peer) { return OutMessage{true, std::move(peer), 0, 0, nullptr}; }
};

// A frame as read; the views point into the received bytes.
struct FrameView {
  std::uint8_t kind = 0;
  std::uint8_t channel = 0;
  std::uint64_t seq = 0;
  std::string_view sender;
  std::string_view payload;  // not yet checked for UTF-8 (a left ignores it)
  bool is_left() const { return kind == kind_left; }
};

// The frame of a message, in one allocation of its exact length. Ids longer
// than 255 bytes are cut (short ids are 12).
std::vector<std::uint8_t> build_frame(const OutMessage& message);

// Splits a frame; nullopt when it is shorter than its head and id, or the id
// is not UTF-8. The payload is left for the caller to check.
std::optional<FrameView> parse_frame(std::span<const std::uint8_t> bytes);

bool valid_utf8(std::string_view text);

}  // namespace skarvel::room
