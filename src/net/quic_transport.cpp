/*
 * Puts the room's transport interfaces over EndpointCore and QuicConn through small handle
 * classes. A handle holds shared pointers to the core and usually a connection; its asynchronous
 * calls run on the endpoint's strand through on_strand and resume the caller on its own executor.
 * Dropping a handle is meaningful: destructors of endpoints, connections, unfinished incoming
 * handshakes and receive streams post their cleanup to the strand. QuicTransport::bind makes the
 * core, posts its start and returns the first handle, from which the others come.
 */
#include "net/quic_transport.h"

#include <gnutls/crypto.h>

#include <atomic>

#include "net/quic_endpoint.h"

namespace skarvel::net {

namespace {

// Each public call hops onto the endpoint's strand and resumes the caller on
// its own executor when done.
template <typename T>
asio::awaitable<T> on_strand(EndpointCore::Strand strand, asio::awaitable<T> work) {
  // The work is lazy: its body first runs here, on the strand, and not where the caller created
  // it.
  co_return co_await asio::co_spawn(strand, std::move(work), asio::use_awaitable);
}

// Callers may pass a huge limit to mean no limit. Adding nanoseconds::max() to the present time
// would overflow, so a limit that does not fit becomes time_point::max().
Clock::time_point deadline_after(std::chrono::nanoseconds limit) {
  const auto now = Clock::now();
  if (limit > Clock::time_point::max() - now) return Clock::time_point::max();
  return now + std::chrono::duration_cast<Clock::duration>(limit);
}

// The handles' calls are not coroutines themselves: each hands copies of what
// it uses to the work it returns, because that work may start after the handle
// is gone (a caller may spawn a close and drop the handle at once).

asio::awaitable<room::Status> do_write(std::shared_ptr<QuicConn> conn, std::int64_t id,
                                       std::vector<std::uint8_t> bytes) {
  // The write is an ordinary call; wrapping it in a coroutine is what moves it onto the strand.
  // The bytes are owned by this frame, so the caller's handle may go meanwhile.
  co_return conn->write(id, std::move(bytes));
}
asio::awaitable<room::Status> do_finish(std::shared_ptr<QuicConn> conn, std::int64_t id) {
  co_return conn->finish(id);
}

// Names its stream by id, and has no destructor of its own: dropping the handle does not finish
// the stream, so finish() has to be called.
class QuicSendStream : public room::SendStream {
 public:
  QuicSendStream(std::shared_ptr<EndpointCore> core, std::shared_ptr<QuicConn> conn, std::int64_t id)
      : core_(std::move(core)), conn_(std::move(conn)), id_(id) {}

  asio::awaitable<room::Status> write(std::vector<std::uint8_t> bytes) override {
    return on_strand(core_->strand(), do_write(conn_, id_, std::move(bytes)));
  }
  asio::awaitable<room::Status> finish() override { return on_strand(core_->strand(), do_finish(conn_, id_)); }

 private:
  std::shared_ptr<EndpointCore> core_;
  std::shared_ptr<QuicConn> conn_;
  std::int64_t id_;
};

// Shares the stream's state with the connection, so a read already under way can outlast the
// handle.
class QuicRecvStream : public room::RecvStream {
 public:
  QuicRecvStream(std::shared_ptr<EndpointCore> core, std::shared_ptr<QuicConn> conn,
                 std::shared_ptr<RecvStreamState> state)
      : core_(std::move(core)), conn_(std::move(conn)), state_(std::move(state)) {}
  // May run on any thread, so the release is posted. The lambda captures the pointers and not
  // this, which is gone by the time it runs.
  ~QuicRecvStream() override {
    // An unread stream still gives its credit back to the peer.
    asio::post(core_->strand(), [conn = conn_, state = state_] { conn->release(*state); });
  }

  asio::awaitable<room::Result<std::vector<std::uint8_t>>> read_to_end(std::size_t limit) override {
    return on_strand(core_->strand(), conn_->read_to_end(state_, limit));
  }

 private:
  std::shared_ptr<EndpointCore> core_;
  std::shared_ptr<QuicConn> conn_;
  std::shared_ptr<RecvStreamState> state_;
};

// A free function with its arguments by value, so the coroutine frame owns them. As a member
// coroutine it would hold only a bare this.
asio::awaitable<room::Result<std::unique_ptr<room::SendStream>>> opening(std::shared_ptr<EndpointCore> core,
                                                                         std::shared_ptr<QuicConn> conn) {
  using R = room::Result<std::unique_ptr<room::SendStream>>;
  auto id = co_await on_strand(core->strand(), conn->open_uni());
  if (!id.ok()) co_return R::failure(id.error);
  // Back on the caller's executor here; the stream was opened on the strand and the handle merely
  // wraps its id.
  co_return R::of(std::make_unique<QuicSendStream>(core, conn, *id.value));
}

asio::awaitable<room::Result<std::unique_ptr<room::RecvStream>>> accepting(std::shared_ptr<EndpointCore> core,
                                                                           std::shared_ptr<QuicConn> conn) {
  using R = room::Result<std::unique_ptr<room::RecvStream>>;
  auto s = co_await on_strand(core->strand(), conn->accept_uni());
  if (!s.ok()) co_return R::failure(s.error);
  // From here the handle is responsible for the state: its destructor releases it, read or unread.
  co_return R::of(std::make_unique<QuicRecvStream>(core, conn, std::move(*s.value)));
}

// The owner of an open connection on the room's side. It closes the connection when the last
// shared pointer to it goes, so whoever still needs the connection has to keep the handle, not
// just a stream.
class QuicConnection : public room::Connection {
 public:
  QuicConnection(std::shared_ptr<EndpointCore> core, std::shared_ptr<QuicConn> conn)
      : core_(std::move(core)), conn_(std::move(conn)) {}
  // A connection nobody holds any more is closed, not left to ping forever.
  ~QuicConnection() override { close(0, ""); }

  room::EndpointId remote_id() const override { return conn_->remote_id(); }
  std::uint64_t connection_id() const override { return conn_->serial(); }

  asio::awaitable<room::Result<std::unique_ptr<room::SendStream>>> open_uni() override {
    return opening(core_, conn_);
  }
  asio::awaitable<room::Result<std::unique_ptr<room::RecvStream>>> accept_uni() override {
    return accepting(core_, conn_);
  }

  // Returns before the close has happened; use wait_closed to learn when it has. The destructor
  // posts another close with code 0 behind an explicit one, and by strand order the explicit one
  // comes first.
  void close(std::uint64_t code, std::string reason) override {
    asio::post(core_->strand(), [conn = conn_, code, reason = std::move(reason)]() mutable {
      conn->close(code, std::move(reason));
    });
  }

  asio::awaitable<std::optional<room::CloseError>> wait_closed(std::chrono::nanoseconds limit) override {
    // The deadline is fixed when the call is made, so time spent before the returned work is
    // awaited counts against the limit.
    return on_strand(core_->strand(), conn_->wait_closed(deadline_after(limit)));
  }

  std::optional<room::CloseError> close_error() const override { return conn_->close_error(); }
  std::optional<room::PathInfo> path() const override { return conn_->path(); }

 private:
  std::shared_ptr<EndpointCore> core_;
  std::shared_ptr<QuicConn> conn_;
};

// Set once the handshake is through; shared with the completing work, which
// may outlive the handle.
using Completed = std::shared_ptr<std::atomic<bool>>;

// Waits for an accepted connection to open and then passes its ownership from the QuicIncoming to
// a new QuicConnection.
asio::awaitable<room::Result<std::shared_ptr<room::Connection>>> completing(std::shared_ptr<EndpointCore> core,
                                                                            std::shared_ptr<QuicConn> conn,
                                                                            QuicTimes times, Completed completed) {
  using R = room::Result<std::shared_ptr<room::Connection>>;
  // The handshake has its own time limit inside ngtcp2; this one is a backstop.
  auto limit = deadline_after(times.handshake_timeout + std::chrono::seconds(1));
  auto opened = co_await on_strand(core->strand(), conn->wait_open(limit));
  if (!opened.ok()) co_return R::failure(opened.error);
  // Set only on success, so a failed handshake is still closed by the QuicIncoming. From here the
  // QuicConnection made below does the closing.
  completed->store(true);
  co_return R::of(std::make_shared<QuicConnection>(core, conn));
}

// A connection whose handshake may still be running. Dropping it before complete() has succeeded
// turns the client away.
class QuicIncoming : public room::Incoming {
 public:
  QuicIncoming(std::shared_ptr<EndpointCore> core, std::shared_ptr<QuicConn> conn, QuicTimes times)
      : core_(std::move(core)), conn_(std::move(conn)), times_(times) {}
  ~QuicIncoming() override {
    // The flag is atomic because the completing work and this destructor may run on different
    // threads. Closing here after success would cut off the connection just handed out.
    if (!completed_->load()) asio::post(core_->strand(), [conn = conn_] { conn->close(0, ""); });
  }

  asio::awaitable<room::Result<std::shared_ptr<room::Connection>>> complete() override {
    return completing(core_, conn_, times_, completed_);
  }

 private:
  std::shared_ptr<EndpointCore> core_;
  std::shared_ptr<QuicConn> conn_;
  QuicTimes times_;
  Completed completed_ = std::make_shared<std::atomic<bool>>(false);
};

asio::awaitable<std::shared_ptr<room::Incoming>> accepting(std::shared_ptr<EndpointCore> core, QuicTimes times) {
  auto conn = co_await on_strand(core->strand(), core->accept());
  // Null means the endpoint is closing, which tells an accept loop to stop.
  if (!conn) co_return nullptr;
  co_return std::make_shared<QuicIncoming>(core, std::move(conn), times);
}

// Unlike accepting, this returns a connection that is already open, because the core's connect
// waits for the handshake itself.
asio::awaitable<room::Result<std::shared_ptr<room::Connection>>> dialling(std::shared_ptr<EndpointCore> core,
                                                                          room::EndpointId peer, std::string alpn,
                                                                          Clock::time_point deadline) {
  using R = room::Result<std::shared_ptr<room::Connection>>;
  auto conn = co_await on_strand(core->strand(), core->connect(peer, std::move(alpn), deadline));
  if (!conn.ok()) co_return R::failure(conn.error);
  co_return R::of(std::make_shared<QuicConnection>(core, std::move(*conn.value)));
}

class QuicEndpoint : public room::Endpoint {
 public:
  QuicEndpoint(std::shared_ptr<EndpointCore> core, QuicTimes times) : core_(std::move(core)), times_(times) {}
  // A destructor cannot wait, so the close is spawned and left to run. The awaitable holds the
  // core by itself, and a close after an explicit one finds closing_ set and does no more than
  // wait.
  ~QuicEndpoint() override { asio::co_spawn(core_->strand(), core_->close(), asio::detached); }

  // Read without going through the strand: the identity is set in make() and not changed
  // afterwards.
  room::EndpointId id() const override { return core_->id(); }

  asio::awaitable<bool> wait_reachable(std::chrono::nanoseconds limit) override {
    return on_strand(core_->strand(), core_->wait_reachable(deadline_after(limit)));
  }

  asio::awaitable<std::shared_ptr<room::Incoming>> accept() override { return accepting(core_, times_); }

  asio::awaitable<room::Result<std::shared_ptr<room::Connection>>> connect(room::EndpointId peer, std::string alpn,
                                                                           std::chrono::nanoseconds limit) override {
    // The deadline counts from the call, not from when the work starts.
    return dialling(core_, peer, std::move(alpn), deadline_after(limit));
  }

  asio::awaitable<void> close() override { return on_strand(core_->strand(), core_->close()); }

  Udp::endpoint local_address() const { return core_->local_address(); }
  // Not part of the room interface. The free functions below reach it by casting the endpoint back
  // to this class.
  const std::shared_ptr<EndpointCore>& core() const { return core_; }

 private:
  std::shared_ptr<EndpointCore> core_;
  QuicTimes times_;
};

}  // namespace

// An endpoint of another transport gives nullopt. The address was fixed when the socket was bound,
// so it needs no hop to the strand.
std::optional<Udp::endpoint> local_address(const room::Endpoint& endpoint) {
  auto* quic = dynamic_cast<const QuicEndpoint*>(&endpoint);
  if (!quic) return std::nullopt;
  return quic->local_address();
}

// A coroutine so that on_strand can run it there, since the path layer's state belongs to the
// strand. It takes the core by value and so keeps it alive meanwhile.
asio::awaitable<std::vector<std::string>> read_addresses(std::shared_ptr<EndpointCore> core) {
  co_return core->paths().own_addresses();
}

// Holds a reference to the endpoint, and the body does not run until awaited, so the endpoint has
// to live at least until then. After that the copied core pointer is enough.
asio::awaitable<std::vector<std::string>> own_addresses(const room::Endpoint& endpoint) {
  auto* quic = dynamic_cast<const QuicEndpoint*>(&endpoint);
  if (!quic) co_return std::vector<std::string>{};
  co_return co_await on_strand(quic->core()->strand(), read_addresses(quic->core()));
}

// Takes its snapshot on the strand for the same reason as read_addresses, so the counts are not
// read while a datagram is changing them.
asio::awaitable<PathLayer::Dropped> read_dropped(std::shared_ptr<EndpointCore> core) {
  co_return core->paths().dropped();
}

// For an endpoint of another transport the result is a default Dropped, which a caller cannot tell
// from a QUIC endpoint's untouched one.
asio::awaitable<PathLayer::Dropped> dropped_datagrams(const room::Endpoint& endpoint) {
  auto* quic = dynamic_cast<const QuicEndpoint*>(&endpoint);
  if (!quic) co_return PathLayer::Dropped{};
  co_return co_await on_strand(quic->core()->strand(), read_dropped(quic->core()));
}

QuicTransport::QuicTransport(QuicOptions options)
    : options_(std::move(options)), addresses_(std::make_shared<AddressBook>()) {
  // Drawn once per transport, so endpoints bound one after another through it carry the same seed.
  // That lets a relay see a reopened room as the same run.
  gnutls_rnd(GNUTLS_RND_KEY, instance_seed_.data(), instance_seed_.size());
}

asio::awaitable<room::Result<std::shared_ptr<room::Endpoint>>> QuicTransport::bind(asio::any_io_executor executor,
                                                                                   room::EndpointOptions options) {
  using R = room::Result<std::shared_ptr<room::Endpoint>>;
  EndpointSettings settings;
  // Reads options.accepts before options is moved in the next statement. A host listens on the
  // accept address and a guest on the dial address.
  settings.bind_address = options.accepts ? options_.accept_address : options_.dial_address;
  settings.options = std::move(options);
  settings.times = options_.times;
  settings.retry_above = options_.retry_above;
  settings.stream_credit = options_.stream_credit;
  // The book is shared and not copied, so what is later put into it is seen by endpoints already
  // bound.
  settings.addresses = addresses_;
  settings.relays = options_.relays;
  settings.probing = options_.direct_paths;
  settings.path_times = options_.path_times;
  settings.instance_seed = instance_seed_;
  auto core = EndpointCore::make(executor, std::move(settings));
  if (!core.ok()) co_return R::failure(core.error);
  auto endpoint = *core.value;
  // Posted because start() belongs on the strand. The lambda holds the core, so it starts even if
  // the handle is dropped at once, and the posted start comes before work sent later through the
  // handle.
  asio::post(endpoint->strand(), [endpoint] { endpoint->start(); });
  co_return R::of(std::make_shared<QuicEndpoint>(std::move(endpoint), options_.times));
}

}  // namespace skarvel::net
