#pragma once
// The room operations behind the commands: sending one's own message, the
// quality of the links, and closing the room for good.
#include "room.h"

#include <optional>
#include <string>
#include <utility>

namespace skarvel::room {

// Sends an own message on channel 0 or 1; a text of 65,473 bytes or more is dropped.
void say(Room& room, std::uint8_t channel, std::string text);

struct LinkQuality {
  bool direct = false;
  long long ms = 0;
  bool operator==(const LinkQuality&) const = default;
};

// Direct only if every link's path is; the slowest round trip. None without a path.
std::optional<LinkQuality> link_quality(Room& room);

// Closes every link with code 0 and "bye", then the endpoint. Announces nothing.
asio::awaitable<void> close_room(std::shared_ptr<Room> room);

}  // namespace skarvel::room
