/*
 * Carries room connections within one process. bind() registers an endpoint under its public key;
 * connect() looks up the target, builds two paired connection halves and queues the server half
 * for the target's accept(). A send stream buffers its writes until finish() moves them as one
 * stream into the other half's queue, where accept_uni() pops it. Network, endpoints and paired
 * halves refer to each other through weak pointers, so their outside holders decide how long they
 * live. Every object guards its changing state with its own mutex.
 */
#include "memory_transport.h"

#include "identity.h"

#include <algorithm>

namespace skarvel::room {
namespace {

// With by_peer set, code 1 and "full" this gives "closed by peer: code 1: full"; an empty reason
// drops the last colon as well.
std::string close_text(bool by_peer, std::uint64_t code, const std::string& reason) {
  return std::string(by_peer ? "closed by peer" : "closed") + ": code " + std::to_string(code) +
         (reason.empty() ? std::string() : ": " + reason);
}

class MemoryRecvStream : public RecvStream {
 public:
  // No value means a reset stream, while an empty vector is a valid stream of zero bytes.
  explicit MemoryRecvStream(std::optional<std::vector<std::uint8_t>> bytes) : bytes_(std::move(bytes)) {}
  asio::awaitable<Result<std::vector<std::uint8_t>>> read_to_end(std::size_t limit) override {
    using R = Result<std::vector<std::uint8_t>>;
    if (!bytes_) co_return R::failure("stream reset by peer");
    // The limit is inclusive: with limit 10, ten bytes pass and eleven fail.
    if (bytes_->size() > limit) co_return R::failure("stream longer than " + std::to_string(limit) + " bytes");
    // Moves the bytes out, so a stream is to be read once.
    co_return R::of(std::move(*bytes_));
  }

 private:
  std::optional<std::vector<std::uint8_t>> bytes_;
};

class MemoryIncoming : public Incoming {
 public:
  // A null half stands for a failed handshake; error is reported only then.
  MemoryIncoming(std::shared_ptr<MemoryConnection> half, std::string error)
      : half_(std::move(half)), error_(std::move(error)) {}
  asio::awaitable<Result<std::shared_ptr<Connection>>> complete() override {
    using R = Result<std::shared_ptr<Connection>>;
    if (!half_) co_return R::failure(error_);
    co_return R::of(half_);
  }

 private:
  std::shared_ptr<MemoryConnection> half_;
  std::string error_;
};

}  // namespace

class MemorySendStream : public SendStream {
 public:
  // Holds the connection weakly: an open stream does not keep it alive, and writing fails once it
  // is gone.
  explicit MemorySendStream(std::weak_ptr<MemoryConnection> from) : from_(std::move(from)) {}
  asio::awaitable<Status> write(std::vector<std::uint8_t> bytes) override {
    if (finished_) co_return Status::failure("stream already finished");
    if (!usable()) co_return Status::failure("connection ended");
    // The first write takes over the caller's vector; later ones append. Nothing reaches the peer
    // before finish(), so a stream dropped earlier leaves no trace there.
    if (buffer_.empty())
      buffer_ = std::move(bytes);
    else
      buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
    co_return Status::success();
  }
  asio::awaitable<Status> finish() override {
    if (finished_) co_return Status::failure("stream already finished");
    // Set before the connection is checked, so a failed finish() uses up the stream too.
    finished_ = true;
    auto from = from_.lock();
    if (!from || !usable()) co_return Status::failure("connection ended");
    auto to = from->other();
    if (!to || !to->deliver(std::make_unique<MemoryRecvStream>(std::move(buffer_))))
      co_return Status::failure("connection ended");
    from->streams_sent_++;
    co_return Status::success();
  }

 private:
  // Releases the connection's mutex on return. finish() needs that, because other() locks the same
  // non-recursive mutex next.
  bool usable() const {
    auto from = from_.lock();
    if (!from) return false;
    std::lock_guard hold(from->mutex_);
    return !from->error_ && !from->fail_sends_;
  }
  std::weak_ptr<MemoryConnection> from_;
  std::vector<std::uint8_t> buffer_;
  bool finished_ = false;
};

// ---- MemoryConnection

MemoryConnection::MemoryConnection(EndpointId remote, std::uint64_t id, std::optional<PathInfo> path)
    : remote_(remote), id_(id), path_(path) {}

// After a regular close() the other half already has its error, and end() leaves that one in
// place.
MemoryConnection::~MemoryConnection() {
  // A dropped handle is a vanished peer for the other half.
  if (auto o = other_.lock()) o->end(CloseError{"connection lost", 0, "", false});
}

void MemoryConnection::pair(const std::shared_ptr<MemoryConnection>& a, const std::shared_ptr<MemoryConnection>& b) {
  // scoped_lock takes both mutexes without deadlock in either argument order; a and b must be
  // different halves.
  std::scoped_lock hold(a->mutex_, b->mutex_);
  a->other_ = b;
  b->other_ = a;
}

// Hands out a strong pointer after releasing the lock. close() and sever() thus lock one half at a
// time, and two halves closing each other cannot deadlock.
std::shared_ptr<MemoryConnection> MemoryConnection::other() const {
  std::lock_guard hold(mutex_);
  return other_.lock();
}

asio::awaitable<Result<std::unique_ptr<SendStream>>> MemoryConnection::open_uni() {
  using R = Result<std::unique_ptr<SendStream>>;
  {
    std::lock_guard hold(mutex_);
    if (error_) co_return R::failure(error_->text);
    // Streams that are already open meet the same flag in usable(), so the knob stops them as
    // well.
    if (fail_sends_) co_return R::failure("send failed");
  }
  co_return R::of(std::make_unique<MemorySendStream>(weak_from_this()));
}

asio::awaitable<Result<std::unique_ptr<RecvStream>>> MemoryConnection::accept_uni() {
  using R = Result<std::unique_ptr<RecvStream>>;
  auto next = co_await incoming_.pop();
  // The queue yields nothing once end() has closed it; end() stores the error first, so its text
  // is there to return.
  if (!next) {
    auto e = close_error();
    co_return R::failure(e ? e->text : "connection ended");
  }
  co_return R::of(std::move(*next));
}

bool MemoryConnection::deliver(std::unique_ptr<RecvStream> stream) {
  {
    std::lock_guard hold(mutex_);
    if (error_) return false;
  }
  // end() may run between the check and this push, so the queue's own answer is what counts.
  return incoming_.push(std::move(stream));
}

// The first error wins and later calls change nothing. The error must be stored before the queue
// closes and ended_ is set, because the waiters woken by those read it through close_error().
bool MemoryConnection::end(CloseError error) {
  {
    std::lock_guard hold(mutex_);
    if (error_) return false;
    error_ = std::move(error);
    path_.reset();
  }
  incoming_.close_and_clear();
  ended_.set();
  return true;
}

void MemoryConnection::close(std::uint64_t code, std::string reason) {
  // Only the call that really ends this half goes on to the peer, which gets the same code and
  // reason but by_peer true.
  if (!end(CloseError{close_text(false, code, reason), code, reason, false})) return;
  if (auto o = other()) o->end(CloseError{close_text(true, code, reason), code, reason, true});
}

// Unlike close(), this tries the other half even if this one had already ended, and neither side
// sees by_peer.
void MemoryConnection::sever(const std::string& text) {
  end(CloseError{text, 0, "", false});
  if (auto o = other()) o->end(CloseError{text, 0, "", false});
}

asio::awaitable<std::optional<CloseError>> MemoryConnection::wait_closed(std::chrono::nanoseconds limit) {
  const bool ended = co_await ended_.wait(limit);
  if (!ended) co_return std::nullopt;
  co_return close_error();
}

std::optional<CloseError> MemoryConnection::close_error() const {
  std::lock_guard hold(mutex_);
  return error_;
}

std::optional<PathInfo> MemoryConnection::path() const {
  std::lock_guard hold(mutex_);
  return path_;
}

void MemoryConnection::set_path(std::optional<PathInfo> path) {
  std::lock_guard hold(mutex_);
  // An ended connection keeps its empty path.
  if (!error_) path_ = path;
}

void MemoryConnection::fail_sends(bool on) {
  std::lock_guard hold(mutex_);
  fail_sends_ = on;
}

// Goes straight to deliver(), so it works despite fail_sends() and does not raise streams_sent().
bool MemoryConnection::send_raw(std::vector<std::uint8_t> bytes) {
  auto o = other();
  return o && o->deliver(std::make_unique<MemoryRecvStream>(std::move(bytes)));
}

bool MemoryConnection::send_broken() {
  auto o = other();
  return o && o->deliver(std::make_unique<MemoryRecvStream>(std::nullopt));
}

// ---- MemoryEndpoint

MemoryEndpoint::MemoryEndpoint(std::shared_ptr<MemoryNetwork> network, EndpointId id, EndpointOptions options,
                               bool reachable)
    : network_(network), id_(id), options_(std::move(options)) {
  // If this is not set here, only close() sets it, and wait_reachable() otherwise runs to its
  // limit.
  if (reachable) reachable_.set();
}

asio::awaitable<bool> MemoryEndpoint::wait_reachable(std::chrono::nanoseconds limit) {
  co_return co_await reachable_.wait(limit);
}

asio::awaitable<std::shared_ptr<Incoming>> MemoryEndpoint::accept() {
  auto next = co_await arrivals_.pop();
  co_return next ? std::move(*next) : nullptr;
}

bool MemoryEndpoint::speaks(const std::string& alpn) const {
  return std::find(options_.alpns.begin(), options_.alpns.end(), alpn) != options_.alpns.end();
}

bool MemoryEndpoint::closed() const {
  std::lock_guard hold(mutex_);
  return closed_;
}

// Drops dead entries on each insertion so the list does not grow with past connections; appending
// keeps it oldest first.
void MemoryEndpoint::adopt(const std::shared_ptr<MemoryConnection>& half) {
  std::lock_guard hold(mutex_);
  std::erase_if(connections_, [](const auto& w) { return w.expired(); });
  connections_.push_back(half);
}

std::vector<std::shared_ptr<MemoryConnection>> MemoryEndpoint::connections() const {
  std::vector<std::shared_ptr<MemoryConnection>> live;
  std::lock_guard hold(mutex_);
  for (const auto& w : connections_)
    if (auto c = w.lock(); c && !c->close_error()) live.push_back(c);
  return live;
}

bool MemoryEndpoint::arrive(std::shared_ptr<MemoryConnection> server_half, std::string handshake_error) {
  // Adopted before it is queued, so connections() lists the half by the time accept() returns it.
  // The queued Incoming then keeps it alive, as the endpoint's own list is weak.
  if (server_half) adopt(server_half);
  return arrivals_.push(std::make_shared<MemoryIncoming>(std::move(server_half), std::move(handshake_error)));
}

asio::awaitable<Result<std::shared_ptr<Connection>>> MemoryEndpoint::connect(EndpointId peer, std::string alpn,
                                                                            std::chrono::nanoseconds limit) {
  using R = Result<std::shared_ptr<Connection>>;
  if (closed()) co_return R::failure("endpoint closed");
  if (!speaks(alpn)) co_return R::failure("application protocol not offered: " + alpn);
  auto network = network_.lock();
  auto target = network ? network->find(peer) : nullptr;
  // An unknown, non-accepting or closed peer looks the same to the caller and costs the whole
  // limit, whereas the local errors above return at once.
  if (!target || !target->accepts() || target->closed()) {
    co_await sleep_for(limit);  // nobody answers: the attempt times out
    co_return R::failure("timed out");
  }
  if (!target->speaks(alpn)) {
    // The target learns of the failure too: its accept() returns an Incoming whose complete()
    // fails with this text.
    target->arrive(nullptr, "handshake failed: no application protocol");
    co_return R::failure("handshake failed: no application protocol");
  }
  // Each half names the opposite endpoint as its remote and draws its own id, so the two ids of
  // one connection differ.
  auto client = std::make_shared<MemoryConnection>(peer, network->next_connection_id(), network->default_path());
  auto server = std::make_shared<MemoryConnection>(id_, network->next_connection_id(), network->default_path());
  MemoryConnection::pair(client, server);
  adopt(client);
  // The target may have closed since the check above. Closing the client half then ends the paired
  // server half as well.
  if (!target->arrive(server, {})) {
    client->close(0, "");
    co_return R::failure("refused: endpoint closed");
  }
  co_return R::of(std::shared_ptr<Connection>(client));
}

// Marks the endpoint closed and takes the list under the lock, then closes the connections without
// it. A second call returns at once. Halves already closed with another reason keep it.
asio::awaitable<void> MemoryEndpoint::close() {
  std::vector<std::weak_ptr<MemoryConnection>> connections;
  {
    std::lock_guard hold(mutex_);
    if (closed_) co_return;
    closed_ = true;
    connections.swap(connections_);
  }
  // Forgotten first, so that new dials no longer find this endpoint while its connections close.
  if (auto network = network_.lock()) network->forget(id_, this);
  for (auto& w : connections)
    if (auto c = w.lock()) c->close(0, "");
  // Ends a pending accept() with null; setting reachable_ releases those still waiting for
  // reachability.
  arrivals_.close_and_clear();
  reachable_.set();
}

// ---- MemoryNetwork

asio::awaitable<Result<std::shared_ptr<Endpoint>>> MemoryNetwork::bind(asio::any_io_executor, EndpointOptions options) {
  using R = Result<std::shared_ptr<Endpoint>>;
  const EndpointId id = public_key(options.secret);
  // Held to the end of the coroutine, so no co_await may be added below: a suspension would keep
  // the mutex locked.
  std::lock_guard hold(mutex_);
  if (!bind_error_.empty()) co_return R::failure(bind_error_);
  // An expired entry does not block the id: an endpoint dropped without close() can be bound anew.
  if (auto old = endpoints_.find(id); old != endpoints_.end() && !old->second.expired())
    co_return R::failure("endpoint id already bound");
  auto endpoint = std::make_shared<MemoryEndpoint>(shared_from_this(), id, std::move(options), reachable_);
  endpoints_[id] = endpoint;
  binds_++;
  co_return R::of(std::shared_ptr<Endpoint>(endpoint));
}

void MemoryNetwork::fail_binds(std::string text) {
  std::lock_guard hold(mutex_);
  bind_error_ = std::move(text);
}

void MemoryNetwork::set_reachable(bool on) {
  std::lock_guard hold(mutex_);
  reachable_ = on;
}

void MemoryNetwork::set_default_path(std::optional<PathInfo> path) {
  std::lock_guard hold(mutex_);
  default_path_ = path;
}

std::optional<PathInfo> MemoryNetwork::default_path() const {
  std::lock_guard hold(mutex_);
  return default_path_;
}

std::shared_ptr<MemoryEndpoint> MemoryNetwork::find(const EndpointId& id) const {
  std::lock_guard hold(mutex_);
  auto found = endpoints_.find(id);
  return found == endpoints_.end() ? nullptr : found->second.lock();
}

void MemoryNetwork::forget(const EndpointId& id, const MemoryEndpoint* endpoint) {
  std::lock_guard hold(mutex_);
  auto found = endpoints_.find(id);
  if (found != endpoints_.end()) {
    auto e = found->second.lock();
    // Compares the pointer, so an old endpoint closing late cannot remove a newer one bound under
    // the same id.
    if (!e || e.get() == endpoint) endpoints_.erase(found);
  }
}

}  // namespace skarvel::room
