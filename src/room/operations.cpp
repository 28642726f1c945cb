/*
 * Sends a member's own text, rates the links and shuts the room down. Links are read under
 * peers_mutex, newest texts under latest_mutex, and these functions take the two one after the
 * other.
 */
#include "operations.h"

#include "links.h"

#include <algorithm>

namespace skarvel::room {

void say(Room& room, std::uint8_t channel, std::string text) {
  if (text.size() > longest_text) return;  // keeps the frame under a reader's limit
  const std::uint64_t seq = room.next_seq.fetch_add(1);
  // One immutable string serves both the stored state and the outgoing message.
  auto shared = std::make_shared<const std::string>(std::move(text));
  {
    std::lock_guard hold(room.latest_mutex);
    room.latest[LatestKey(room.me, channel)] = Latest{seq, shared};
  }
  fan_out(room, std::nullopt, OutMessage::state(room.me, channel, seq, std::move(shared)));
}

std::optional<LinkQuality> link_quality(Room& room) {
  std::optional<LinkQuality> result;
  std::lock_guard hold(room.peers_mutex);
  for (const auto& [peer, link] : room.peers) {
    const auto path = link.connection().path();
    if (!path) continue;
    const long long ms = std::chrono::duration_cast<std::chrono::milliseconds>(path->rtt).count();
    if (!result)
      result = LinkQuality{path->direct, ms};
    else
      result = LinkQuality{result->direct && path->direct, std::max(result->ms, ms)};
  }
  return result;
}

asio::awaitable<void> close_room(std::shared_ptr<Room> room) {
  // Set before the links are taken, so admit_connection() refuses newcomers.
  room->closing = true;
  std::map<std::string, PeerLink> links;
  {
    std::lock_guard hold(room->peers_mutex);
    for (const auto& [peer, link] : room->peers) link.connection().close(0, "bye");
    links.swap(room->peers);
  }
  {
    // The live flags belong to latest_mutex, not to peers_mutex.
    std::lock_guard hold(room->latest_mutex);
    for (const auto& [peer, link] : links) link.life()->live = false;
  }
  links.clear();  // every queue closes; every writer ends
  co_await room->endpoint->close();
}

}  // namespace skarvel::room
