#pragma once
// The one managed state record. Commands meet only here, each slot under its
// own lock; a slot is replaced whole, never changed in place.
#include "async_mutex.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace skarvel {

namespace room {
class Room;
struct RoomSetup;
}
struct UpdateHandle;  // defined by the updater

// A value behind a plain mutex, held only for the statements that read or
// replace it, never across a wait.
template <typename T>
class Guarded {
 public:
  T get() const {
    std::lock_guard hold(mutex_);
    return value_;
  }
  void set(T v) {
    std::lock_guard hold(mutex_);
    value_ = std::move(v);
  }
  T take() {
    std::lock_guard hold(mutex_);
    return std::exchange(value_, T{});
  }
  // Swaps in a new value and hands back the old one.
  T exchange(T v) {
    std::lock_guard hold(mutex_);
    return std::exchange(value_, std::move(v));
  }

 private:
  mutable std::mutex mutex_;
  T value_{};
};

using RoomRef = std::shared_ptr<room::Room>;

struct App {
  // The downloaded, signature-checked update package.
  Guarded<std::optional<std::vector<std::uint8_t>>> fetched_update;
  // Held for the whole of room_open and room_close, so the two never overlap.
  AsyncMutex room_slot_lock;
  RoomRef room_slot;  // read and written only while room_slot_lock is held
  // The same room, for the commands that answer at once.
  Guarded<RoomRef> live_room;
  // The transport and time limits rooms are opened with; set by the shell (tests: in memory).
  std::shared_ptr<const room::RoomSetup> room_setup;
  // The update found by the last check.
  Guarded<std::shared_ptr<const UpdateHandle>> pending_update;
};

}  // namespace skarvel
