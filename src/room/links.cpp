#include "links.h"

#include "identity.h"

#include <algorithm>
#include <deque>
#include <optional>
#include <set>

namespace skarvel::room {
namespace {

// Marks a link that has left `peers`; frames still in flight on it are dropped.
void mark_gone(Room& room, LinkLife& life) {
  std::lock_guard hold(room.latest_mutex);
  life.live = false;
}

void catch_up(std::map<LatestKey, Latest> const& latest, OutQueue& queue) {
  for (const auto& [key, entry] : latest)
    if (entry.text) queue.push(OutMessage::state(key.first, key.second, entry.seq, entry.text));
}

std::map<LatestKey, Latest> snapshot(Room& room) {
  std::lock_guard hold(room.latest_mutex);
  return room.latest;
}

// A squad holds four, so a guest hears at most `others` other senders: a host
// that invents ids gets nothing stored for one more. The guest's own says sit
// in the same table and take no place. A sender who has left (every text
// dropped) gives up its place to a newcomer. Under latest_mutex.
bool has_place(std::map<LatestKey, Latest>& latest, std::string_view me, std::string_view sender,
               std::size_t others) {
  const auto first = latest.lower_bound(LatestKey(std::string(sender), 0));
  if (first != latest.end() && first->first.first == sender) return true;
  std::size_t senders = 0;
  std::optional<std::string> gone;
  for (auto it = latest.begin(); it != latest.end();) {
    const std::string& who = it->first.first;
    bool left = true;
    for (; it != latest.end() && it->first.first == who; ++it) left = left && !it->second.text;
    if (who == me) continue;
    ++senders;
    if (left && !gone) gone = who;
  }
  if (senders < others) return true;
  if (!gone) return false;
  std::erase_if(latest, [&](const auto& entry) { return entry.first.first == *gone; });
  return true;
}

}  // namespace

bool add_peer(const std::shared_ptr<Room>& room, std::shared_ptr<Connection> connection,
              std::optional<std::size_t> guest_limit) {
  const std::string peer = short_id(connection->remote_id());
  auto queue = std::make_shared<OutQueue>();
  auto life = std::make_shared<LinkLife>(peer);

  // Catch-up first, so it leaves before anything fan_out adds later.
  const auto before = snapshot(*room);
  catch_up(before, *queue);

  std::optional<PeerLink> replaced;
  {
    std::lock_guard hold(room->peers_mutex);
    if (guest_limit) {
      const std::size_t others = room->peers.size() - (room->peers.contains(peer) ? 1 : 0);
      if (others >= *guest_limit) {
        connection->close(1, "full");
        return false;
      }
    }
    auto found = room->peers.find(peer);
    if (found != room->peers.end()) {
      replaced.emplace(std::move(found->second));
      room->peers.erase(found);
    }
    room->peers.emplace(peer, PeerLink(queue, connection, life));
  }
  if (replaced) {
    replaced->connection().close(0, "again");
    mark_gone(*room, *replaced->life());
    replaced.reset();  // its queue closes; its writer ends
  }

  // What changed between the catch-up and the registration reached neither
  // the catch-up nor fan_out: send the newer entries and the departures now.
  // The writer keeps the newest of each (peer, channel), so order is safe.
  const auto after = snapshot(*room);
  for (const auto& [key, entry] : after) {
    auto old = before.find(key);
    if (entry.text && (old == before.end() || old->second.seq < entry.seq))
      queue->push(OutMessage::state(key.first, key.second, entry.seq, entry.text));
  }
  std::set<std::string> present, gone;
  for (const auto& [key, entry] : after)
    if (entry.text) present.insert(key.first);
  for (const auto& [key, entry] : before)
    if (entry.text && !present.contains(key.first) && key.first != peer) gone.insert(key.first);
  for (const auto& who : gone) queue->push(OutMessage::departure(who));

  asio::co_spawn(room->executor, peer_writer(queue, connection), asio::detached);
  asio::co_spawn(room->executor, peer_reader(room, connection, life), asio::detached);
  return true;
}

void fan_out(Room& room, std::optional<std::string_view> exclude, const OutMessage& message) {
  std::lock_guard hold(room.peers_mutex);
  for (const auto& [peer, link] : room.peers)
    if (!exclude || peer != *exclude) link.put(message);
}

void enqueue(OutQueue& queue, OutMessage message) {
  queue.push_merged(std::move(message), [](std::deque<OutMessage>& waiting, OutMessage m) {
    if (m.left) {
      // Its states would be dropped at the drain anyway.
      std::erase_if(waiting, [&](const OutMessage& s) { return !s.left && s.peer == m.peer; });
    } else {
      auto same = std::find_if(waiting.begin(), waiting.end(), [&](const OutMessage& s) {
        return !s.left && s.peer == m.peer && s.channel == m.channel;
      });
      if (same != waiting.end()) {
        if (same->seq > m.seq) return;
        waiting.erase(same);
      }
    }
    waiting.push_back(std::move(m));
  });
}

std::vector<OutMessage> coalesce(std::vector<OutMessage> drained) {
  std::vector<OutMessage> states, lefts;
  for (auto& m : drained) {
    if (m.left) {
      std::erase_if(states, [&](const OutMessage& s) { return s.peer == m.peer; });
      lefts.push_back(std::move(m));
      continue;
    }
    // Sequence numbers grow with time, so the highest is the newest even when
    // a catch-up entry is queued after a relayed one.
    auto same = std::find_if(states.begin(), states.end(), [&](const OutMessage& s) {
      return s.peer == m.peer && s.channel == m.channel;
    });
    if (same != states.end()) {
      if (same->seq > m.seq) continue;
      states.erase(same);
    }
    states.push_back(std::move(m));
  }
  for (auto& l : lefts) states.push_back(std::move(l));
  return states;
}

asio::awaitable<Status> send_frame(Connection& connection, const OutMessage& message) {
  auto stream = co_await connection.open_uni();
  if (!stream.ok()) co_return Status::failure(stream.error);
  auto& s = **stream.value;
  Status written = co_await s.write(build_frame(message));
  if (!written.ok()) co_return written;
  co_return co_await s.finish();
}

asio::awaitable<void> peer_writer(std::shared_ptr<OutQueue> queue, std::shared_ptr<Connection> connection) {
  std::vector<OutMessage> drained;
  for (;;) {
    std::optional<OutMessage> first = co_await queue->pop();
    if (!first) break;
    drained.clear();
    drained.push_back(std::move(*first));
    while (auto more = queue->try_pop()) drained.push_back(std::move(*more));
    for (const auto& m : coalesce(std::move(drained))) {
      Status sent = co_await send_frame(*connection, m);
      if (!sent.ok()) {
        queue->close_and_clear();  // later copies are swallowed
        co_return;
      }
    }
  }
}

asio::awaitable<void> peer_reader(std::shared_ptr<Room> room, std::shared_ptr<Connection> connection,
                                  std::shared_ptr<LinkLife> life) {
  for (;;) {
    auto stream = co_await connection->accept_uni();
    if (!stream.ok()) break;
    asio::co_spawn(room->executor, read_stream(room, life, std::move(*stream.value)), asio::detached);
  }
  std::string why;
  if (auto end = connection->close_error()) why = end->text;

  bool was_registered = false;
  std::optional<PeerLink> removed;
  {
    std::lock_guard hold(room->peers_mutex);
    auto found = room->peers.find(life->peer);
    if (found != room->peers.end() && found->second.connection_id() == connection->connection_id()) {
      removed.emplace(std::move(found->second));
      room->peers.erase(found);
      was_registered = true;
    }
  }
  removed.reset();  // its queue closes; the writer ends
  const bool news = was_registered && !room->closing;
  {
    std::lock_guard hold(room->latest_mutex);
    life->live = false;
    if (news && room->is_host)
      std::erase_if(room->latest, [&](const auto& e) { return e.first.first == life->peer; });
  }
  if (!news) co_return;
  if (room->is_host) {
    fan_out(*room, std::nullopt, OutMessage::departure(life->peer));
    room->emit(RoomEvent::left(life->peer));
  } else {
    room->emit(RoomEvent::closed(why));
  }
}

asio::awaitable<void> read_stream(std::shared_ptr<Room> room, std::shared_ptr<LinkLife> life,
                                  std::unique_ptr<RecvStream> stream) {
  auto bytes = co_await stream->read_to_end(longest_stream);
  if (!bytes.ok() || bytes.value->size() > longest_stream) co_return;
  on_frame(*room, *life, *bytes.value);
}

void on_frame(Room& room, const LinkLife& link, std::span<const std::uint8_t> bytes) {
  const auto frame = parse_frame(bytes);
  if (!frame) return;
  // The host names the sender by the verified connection, never by the frame.
  const std::string_view sender = room.is_host ? std::string_view(link.peer) : frame->sender;
  if (!room.is_host && !is_short_id(sender)) return;
  if (sender == room.me) return;

  if (frame->is_left()) {
    if (room.is_host) return;  // only the host announces departures
    {
      std::lock_guard hold(room.latest_mutex);
      if (!link.live) return;
      // Keep the numbers, drop the texts: a state still in flight stays stale.
      for (auto& [key, entry] : room.latest)
        if (key.first == sender) entry.text.reset();
    }
    room.emit(RoomEvent::left(std::string(sender)));
    return;
  }

  if (frame->channel > 1) return;  // the room carries channels 0 and 1 only
  // No member sends more; a longer text in a frame with a short id field
  // would no longer fit the reader's limit once relayed with the full id.
  if (frame->payload.size() > longest_text) return;
  if (!valid_utf8(frame->payload)) return;
  auto text = std::make_shared<const std::string>(frame->payload);
  {
    std::lock_guard hold(room.latest_mutex);
    if (!link.live) return;
    if (!room.is_host && !has_place(room.latest, room.me, sender, room.limits.guest_limit)) return;
    auto [entry, fresh] = room.latest.try_emplace(LatestKey(std::string(sender), frame->channel));
    if (!fresh && entry->second.seq >= frame->seq) return;  // stale or repeated
    entry->second = Latest{frame->seq, text};
  }
  if (room.is_host)
    fan_out(room, sender, OutMessage::state(std::string(sender), frame->channel, frame->seq, text));
  room.emit(RoomEvent::state(std::string(sender), frame->channel, *text));
}

}  // namespace skarvel::room
