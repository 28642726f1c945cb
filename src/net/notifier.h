#pragma once
// Wakes coroutines of one strand that wait for a change of state kept on
// that strand. Waiters re-check their condition after every wake-up, so one
// notifier can serve several conditions.
#include <asio.hpp>
#include <asio/experimental/as_tuple.hpp>

#include <algorithm>
#include <chrono>
#include <vector>

namespace skarvel::net {

using Clock = std::chrono::steady_clock;

class Notifier {
 public:
  Notifier() = default;
  Notifier(const Notifier&) = delete;
  Notifier& operator=(const Notifier&) = delete;

  // Waits for notify() or the deadline, whichever is first. Must run on the
  // strand that calls notify().
  asio::awaitable<void> wait(Clock::time_point deadline) {
    asio::steady_timer timer(co_await asio::this_coro::executor, deadline);
    waiting_.push_back(&timer);
    co_await timer.async_wait(asio::experimental::as_tuple(asio::use_awaitable));
    std::erase(waiting_, &timer);
  }

  void notify() {
    for (auto* t : waiting_) t->cancel();
  }

 private:
  std::vector<asio::steady_timer*> waiting_;
};

// Waits on `n` until `ready()` holds or the deadline passes; true when it holds.
template <typename Ready>
asio::awaitable<bool> wait_until(Notifier& n, Clock::time_point deadline, Ready ready) {
  while (!ready()) {
    if (Clock::now() >= deadline) co_return false;
    co_await n.wait(deadline);
  }
  co_return true;
}

}  // namespace skarvel::net
