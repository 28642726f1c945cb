#pragma once
// Shared pieces of the room tests: a multi-threaded runtime, a collector of
// room events that tests wait on, and a squad on the in-memory transport.
#include "room/identity.h"
#include "room/links.h"
#include "room/memory_transport.h"
#include "room/open.h"
#include "room/operations.h"
#include "room/room.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <future>
#include <thread>
#include <vector>

namespace skarvel::room::test {

using namespace std::chrono_literals;

// Short limits keep failing roads fast; their shape is the game's.
inline RoomLimits fast_limits() {
  RoomLimits l;
  l.relay_wait = 150ms;
  l.dial_timeout = 40ms;
  l.dial_pause = 15ms;
  l.settle_wait = 30ms;
  return l;
}

class Runtime {
 public:
  explicit Runtime(int threads = 4) : guard_(asio::make_work_guard(io)) {
    for (int i = 0; i < threads; ++i) threads_.emplace_back([this] { io.run(); });
  }
  ~Runtime() {
    guard_.reset();
    io.stop();
    for (auto& t : threads_) t.join();
  }
  template <typename T>
  T run(asio::awaitable<T> task) {
    return asio::co_spawn(io, std::move(task), asio::use_future).get();
  }
  void run(asio::awaitable<void> task) { asio::co_spawn(io, std::move(task), asio::use_future).get(); }
  asio::any_io_executor executor() { return io.get_executor(); }

  asio::io_context io;

 private:
  asio::executor_work_guard<asio::io_context::executor_type> guard_;
  std::vector<std::thread> threads_;
};

// Waits for a condition that other threads make true; false after `limit`.
inline bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit = 3000ms) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

class Events {
 public:
  EventSink sink() {
    return [this](const RoomEvent& e) {
      std::lock_guard hold(mutex_);
      events_.push_back(e);
    };
  }
  std::vector<RoomEvent> all() const {
    std::lock_guard hold(mutex_);
    return events_;
  }
  bool has(const RoomEvent& e) const {
    auto v = all();
    return std::find(v.begin(), v.end(), e) != v.end();
  }
  bool wait_for(const RoomEvent& e, std::chrono::milliseconds limit = 3000ms) const {
    return eventually([&] { return has(e); }, limit);
  }
  std::size_t count() const { return all().size(); }

 private:
  mutable std::mutex mutex_;
  std::vector<RoomEvent> events_;
};

struct Member {
  std::shared_ptr<Room> room;
  Events events;
};

// A host and its guests on one in-memory network.
class Squad {
 public:
  explicit Squad(std::string code = "skyhawk") : code_(std::move(code)) {}
  ~Squad() {
    for (auto& m : members_)
      if (m->room) rt.run(close_room(m->room));
  }

  Result<std::shared_ptr<Room>> open(Member& m, bool host) {
    return rt.run(open_room(*net, rt.executor(), code_, host, m.events.sink(), limits));
  }
  Member& add(bool host) {
    auto& m = *members_.emplace_back(std::make_unique<Member>());
    auto r = open(m, host);
    EXPECT_TRUE(r.ok()) << r.error;
    if (r.ok()) m.room = *r.value;
    return m;
  }
  Member& host() { return add(true); }
  Member& guest() { return add(false); }
  // Waits until the host has this many links.
  bool links(Member& host, std::size_t n) {
    return eventually([&] {
      std::lock_guard hold(host.room->peers_mutex);
      return host.room->peers.size() == n;
    });
  }

 private:
  // Declared first so it is destroyed last: a link that ends while the rooms close
  // still reports into its member's events until the runtime's threads have stopped.
  std::vector<std::unique_ptr<Member>> members_;

 public:
  Runtime rt;
  std::shared_ptr<MemoryNetwork> net = MemoryNetwork::create();
  RoomLimits limits = fast_limits();

 private:
  std::string code_;
};

inline std::vector<std::uint8_t> bytes_of(std::string_view s) { return {s.begin(), s.end()}; }

}  // namespace skarvel::room::test
