#pragma once
// A one-permit lock that may be held across asynchronous waits. Waiters are
// resumed in arrival order on the executor they asked from, never inline.
#include <asio.hpp>

#include <deque>
#include <functional>
#include <mutex>
#include <utility>

namespace skarvel {

class AsyncMutex {
 public:
  AsyncMutex() = default;
  AsyncMutex(const AsyncMutex&) = delete;
  AsyncMutex& operator=(const AsyncMutex&) = delete;

  // Completes with the lock held; the caller must call unlock() once.
  template <typename Token>
  auto async_lock(Token&& token) {
    return asio::async_initiate<Token, void()>(
        [this](auto handler) {
          auto executor = asio::get_associated_executor(handler);
          std::unique_lock hold(mutex_);
          if (!locked_) {
            locked_ = true;
            hold.unlock();
            asio::post(executor, std::move(handler));
            return;
          }
          waiters_.emplace_back(
              [executor, h = std::make_shared<decltype(handler)>(std::move(handler))]() mutable {
                asio::post(executor, std::move(*h));
              });
        },
        token);
  }

  bool try_lock() {
    std::lock_guard hold(mutex_);
    if (locked_) return false;
    locked_ = true;
    return true;
  }

  void unlock() {
    std::function<void()> next;
    {
      std::lock_guard hold(mutex_);
      if (waiters_.empty()) {
        locked_ = false;
        return;
      }
      next = std::move(waiters_.front());
      waiters_.pop_front();
    }
    next();  // ownership passes straight to the next waiter
  }

 private:
  std::mutex mutex_;
  bool locked_ = false;
  std::deque<std::function<void()>> waiters_;
};

// Holds an AsyncMutex for a scope once acquired.
class AsyncLockGuard {
 public:
  explicit AsyncLockGuard(AsyncMutex& m) : mutex_(&m) {}
  AsyncLockGuard(AsyncLockGuard&& o) noexcept : mutex_(std::exchange(o.mutex_, nullptr)) {}
  AsyncLockGuard(const AsyncLockGuard&) = delete;
  AsyncLockGuard& operator=(const AsyncLockGuard&) = delete;
  ~AsyncLockGuard() {
    if (mutex_) mutex_->unlock();
  }

 private:
  AsyncMutex* mutex_;
};

// co_await scoped_lock(m) inside an asio::awaitable.
inline asio::awaitable<AsyncLockGuard> scoped_lock(AsyncMutex& m) {
  co_await m.async_lock(asio::use_awaitable);
  co_return AsyncLockGuard(m);
}

}  // namespace skarvel
