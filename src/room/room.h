#pragma once
// The live squad room: who we are, our endpoint, the registered links and the
// newest message of every member on every channel.
#include "async.h"
#include "frame.h"
#include "setup.h"
#include "transport.h"

#include <nlohmann/json_fwd.hpp>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

namespace skarvel::room {

// What the room tells the page.
struct RoomEvent {
  enum class Kind { state, left, closed };
  Kind kind = Kind::state;
  std::string peer;  // state, left
  int ch = 0;        // state
  std::string s;     // state
  std::string why;   // closed

  static RoomEvent state(std::string peer, int ch, std::string s) {
    return RoomEvent{Kind::state, std::move(peer), ch, std::move(s), {}};
  }
  static RoomEvent left(std::string peer) { return RoomEvent{Kind::left, std::move(peer), 0, {}, {}}; }
  static RoomEvent closed(std::string why) { return RoomEvent{Kind::closed, {}, 0, {}, std::move(why)}; }
  bool operator==(const RoomEvent&) const = default;
};

// The event as the page reads it: {"k":"state","peer":..,"ch":..,"s":..},
// {"k":"left","peer":..} or {"k":"closed","why":..}, keys in that order:
// as a value for a page channel, and as text.
nlohmann::ordered_json event_value(const RoomEvent& event);
std::string event_json(const RoomEvent& event);

using EventSink = std::function<void(const RoomEvent&)>;

// Shared by a link's reader and its stream tasks. `live` turns false, under
// the room's latest lock, once the link has left `peers`; frames that arrive
// on it afterwards are not stored, so a departed member never lingers.
struct LinkLife {
  explicit LinkLife(std::string p) : peer(std::move(p)) {}
  const std::string peer;
  bool live = true;  // guarded by Room::latest_mutex
};

using OutQueue = AsyncQueue<OutMessage>;

// Puts a message on a link's queue, folding it into what already waits there
// as the writer would (links.cpp): the queue of a link that cannot send keeps
// one state per (peer, channel) instead of every message sent meanwhile.
void enqueue(OutQueue& queue, OutMessage message);

// A registered connection. Owning the queue's sending end: dropping the link
// closes the queue, and its writer ends.
class PeerLink {
 public:
  PeerLink(std::shared_ptr<OutQueue> queue, std::shared_ptr<Connection> connection,
           std::shared_ptr<LinkLife> life)
      : queue_(std::move(queue)), connection_(std::move(connection)), life_(std::move(life)),
        connection_id_(connection_->connection_id()) {}
  PeerLink(PeerLink&&) = default;
  PeerLink& operator=(PeerLink&&) = default;
  ~PeerLink() {
    if (queue_) queue_->close();
  }

  void put(OutMessage m) const { enqueue(*queue_, std::move(m)); }
  Connection& connection() const { return *connection_; }
  std::uint64_t connection_id() const { return connection_id_; }
  const std::shared_ptr<LinkLife>& life() const { return life_; }

 private:
  std::shared_ptr<OutQueue> queue_;
  std::shared_ptr<Connection> connection_;
  std::shared_ptr<LinkLife> life_;
  std::uint64_t connection_id_;
};

struct Latest {
  std::uint64_t seq = 0;
  std::shared_ptr<const std::string> text;  // null: the member has left (kept on guests so late frames stay stale)
};

using LatestKey = std::pair<std::string, std::uint8_t>;  // (sender short id, channel)

class Room {
 public:
  Room(std::string me_, std::shared_ptr<Endpoint> endpoint_, EventSink events_, bool is_host_,
       asio::any_io_executor executor_, RoomLimits limits_)
      : me(std::move(me_)), endpoint(std::move(endpoint_)), events(std::move(events_)),
        is_host(is_host_), executor(std::move(executor_)), limits(limits_) {}
  Room(const Room&) = delete;
  Room& operator=(const Room&) = delete;

  const std::string me;
  const std::shared_ptr<Endpoint> endpoint;
  const EventSink events;
  std::atomic<bool> closing{false};
  std::mutex peers_mutex;
  std::map<std::string, PeerLink> peers;  // under peers_mutex
  std::mutex latest_mutex;
  std::map<LatestKey, Latest> latest;     // under latest_mutex
  std::atomic<std::uint64_t> next_seq{1};
  const bool is_host;
  const asio::any_io_executor executor;   // where the room's tasks run
  const RoomLimits limits;

  // Hands an event to the sink; a failing sink is ignored (the page may be gone).
  void emit(const RoomEvent& event) const noexcept;
};

}  // namespace skarvel::room
