#pragma once
// Small waiting primitives for coroutines on a multi-threaded runtime: an
// unbounded queue and a one-shot event with a time limit. Completions are
// always posted to the waiter's executor, never run inline, so no caller's
// mutex is ever held while a waiter resumes.
//
// Note for callers: GCC 12 miscompiles a co_await inside an if or while
// condition (the coroutine dies with SIGILL); await into a local first.
#include <asio.hpp>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace skarvel::room {

// Waits for `d` on the calling coroutine's executor.
inline asio::awaitable<void> sleep_for(std::chrono::nanoseconds d) {
  asio::steady_timer timer(co_await asio::this_coro::executor);
  timer.expires_after(d);
  std::error_code ec;
  co_await timer.async_wait(asio::redirect_error(asio::use_awaitable, ec));
}

// Unbounded multi-producer queue. pop() gives nullopt once the queue is
// closed and empty; push() into a closed queue swallows the item.
template <typename T>
class AsyncQueue {
 public:
  AsyncQueue() = default;
  AsyncQueue(const AsyncQueue&) = delete;
  AsyncQueue& operator=(const AsyncQueue&) = delete;
  ~AsyncQueue() { close(); }

  bool push(T item) {
    std::function<void(std::optional<T>)> waiter;
    {
      std::lock_guard hold(mutex_);
      if (closed_) return false;
      if (waiters_.empty()) {
        items_.push_back(std::move(item));
        return true;
      }
      waiter = std::move(waiters_.front());
      waiters_.pop_front();
    }
    waiter(std::move(item));
    return true;
  }

  // Like push(), but an item that no waiter takes at once is folded into the
  // waiting ones by `merge(items, item)`, under the queue's lock; a queue
  // whose reader is slow then holds what `merge` keeps, not every item.
  template <typename Merge>
  bool push_merged(T item, Merge&& merge) {
    std::function<void(std::optional<T>)> waiter;
    {
      std::lock_guard hold(mutex_);
      if (closed_) return false;
      if (waiters_.empty()) {
        merge(items_, std::move(item));
        return true;
      }
      waiter = std::move(waiters_.front());
      waiters_.pop_front();
    }
    waiter(std::move(item));
    return true;
  }

  std::size_t size() const {
    std::lock_guard hold(mutex_);
    return items_.size();
  }

  // Closes the queue; items already in it can still be popped.
  void close() {
    std::deque<std::function<void(std::optional<T>)>> waiting;
    {
      std::lock_guard hold(mutex_);
      closed_ = true;
      waiting.swap(waiters_);
    }
    for (auto& w : waiting) w(std::nullopt);
  }

  // Closes the queue and drops what is in it.
  void close_and_clear() {
    std::deque<T> dropped;
    {
      std::lock_guard hold(mutex_);
      dropped.swap(items_);
    }
    close();
  }

  bool closed() const {
    std::lock_guard hold(mutex_);
    return closed_;
  }

  std::optional<T> try_pop() {
    std::lock_guard hold(mutex_);
    if (items_.empty()) return std::nullopt;
    std::optional<T> item(std::move(items_.front()));
    items_.pop_front();
    return item;
  }

  template <typename Token>
  auto async_pop(Token&& token) {
    return asio::async_initiate<Token, void(std::optional<T>)>(
        [this](auto handler) {
          auto executor = asio::get_associated_executor(handler);
          auto h = std::make_shared<decltype(handler)>(std::move(handler));
          auto deliver = [executor, h](std::optional<T> item) {
            asio::post(executor, [h, item = std::move(item)]() mutable { (*h)(std::move(item)); });
          };
          std::unique_lock hold(mutex_);
          if (!items_.empty()) {
            std::optional<T> item(std::move(items_.front()));
            items_.pop_front();
            hold.unlock();
            deliver(std::move(item));
          } else if (closed_) {
            hold.unlock();
            deliver(std::nullopt);
          } else {
            waiters_.emplace_back(std::move(deliver));
          }
        },
        token);
  }

  asio::awaitable<std::optional<T>> pop() { co_return co_await async_pop(asio::use_awaitable); }

 private:
  mutable std::mutex mutex_;
  bool closed_ = false;
  std::deque<T> items_;
  std::deque<std::function<void(std::optional<T>)>> waiters_;
};

// A flag that is set once; waiters resume when it is set or their time runs out.
class AsyncEvent {
 public:
  static constexpr std::chrono::nanoseconds forever = std::chrono::nanoseconds::max();

  AsyncEvent() = default;
  AsyncEvent(const AsyncEvent&) = delete;
  AsyncEvent& operator=(const AsyncEvent&) = delete;
  ~AsyncEvent() { set(); }

  void set() {
    std::vector<std::shared_ptr<Wait>> waiting;
    {
      std::lock_guard hold(mutex_);
      if (set_) return;
      set_ = true;
      waiting.swap(waits_);
    }
    for (auto& w : waiting) w->finish(true);
  }

  bool is_set() const {
    std::lock_guard hold(mutex_);
    return set_;
  }

  // true when set, false when `limit` passed first.
  template <typename Token>
  auto async_wait(std::chrono::nanoseconds limit, Token&& token) {
    return asio::async_initiate<Token, void(bool)>(
        [this, limit](auto handler) {
          auto executor = asio::get_associated_executor(handler);
          auto h = std::make_shared<decltype(handler)>(std::move(handler));
          auto wait = std::make_shared<Wait>(executor, [executor, h](bool r) {
            asio::post(executor, [h, r]() mutable { (*h)(r); });
          });
          {
            std::lock_guard hold(mutex_);
            if (!set_) {
              std::erase_if(waits_, [](const auto& w) { return w->done(); });
              waits_.push_back(wait);
            }
          }
          if (is_set()) {
            wait->finish(true);
            return;
          }
          if (limit != forever) wait->start_timer(limit);
        },
        token);
  }

  asio::awaitable<bool> wait(std::chrono::nanoseconds limit = forever) {
    co_return co_await async_wait(limit, asio::use_awaitable);
  }

 private:
  class Wait : public std::enable_shared_from_this<Wait> {
   public:
    Wait(asio::any_io_executor executor, std::function<void(bool)> resume)
        : strand_(asio::make_strand(executor)), timer_(strand_), resume_(std::move(resume)) {}
    bool done() const {
      std::lock_guard hold(mutex_);
      return done_;
    }
    void finish(bool result) {
      std::function<void(bool)> resume;
      {
        std::lock_guard hold(mutex_);
        if (done_) return;
        done_ = true;
        resume = std::move(resume_);
      }
      // The timer is only ever touched on its strand.
      asio::post(strand_, [self = this->shared_from_this()] { self->timer_.cancel(); });
      resume(result);
    }
    void start_timer(std::chrono::nanoseconds limit) {
      asio::dispatch(strand_, [self = this->shared_from_this(), limit] {
        if (self->done()) return;
        self->timer_.expires_after(limit);
        self->timer_.async_wait([self](std::error_code ec) {
          if (!ec) self->finish(false);
        });
      });
    }

   private:
    mutable std::mutex mutex_;
    bool done_ = false;
    asio::strand<asio::any_io_executor> strand_;
    asio::steady_timer timer_;
    std::function<void(bool)> resume_;
  };

  mutable std::mutex mutex_;
  bool set_ = false;
  std::vector<std::shared_ptr<Wait>> waits_;
};

}  // namespace skarvel::room
