#pragma once
// A member coroutine's frame keeps only `this`, and it starts later, on the
// strand: by then the caller may have dropped its last handle. `held` keeps the
// owner alive from the call until the work has finished.
#include <asio.hpp>

#include <memory>

namespace skarvel::net {

template <typename T, typename Owner>
asio::awaitable<T> held([[maybe_unused]] std::shared_ptr<Owner> owner, asio::awaitable<T> work) {
  co_return co_await std::move(work);
}

}  // namespace skarvel::net
