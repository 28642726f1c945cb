#pragma once
// The transport under a squad room: endpoints, connections and one-shot
// unidirectional streams. The room (frames, links, relaying) is written only
// against this file; src/net implements it over QUIC, memory_transport.h in
// memory for tests.
//
// Contract for implementations
// - Identity: an endpoint's id is the 32-byte Ed25519 public key of the
//   secret seed it was bound with. Connection::remote_id() is the peer's key
//   as proven by the handshake (the dialler checks that the server holds the
//   id it dialled; the server learns the client's id from its key). Nothing
//   a peer sends can change it.
// - ALPN: an endpoint offers and accepts only the identifiers in
//   EndpointOptions::alpns; a connection with none in common fails its
//   handshake (connect() gives an error, the server's Incoming::complete()
//   gives an error).
// - Threads: every member function may be called from any thread, at the same
//   time as any other (a writer sending, a reader accepting, several stream
//   reads, close() from a closing task, path() from the GUI thread). The
//   non-awaitable functions (id, remote_id, connection_id, path, close,
//   close_error) never block on the network and may be called while the
//   caller holds its own mutexes. Awaitables resume on the executor of the
//   awaiting coroutine. No callback of the room is ever called by the
//   transport.
// - No cancellation is needed: every wait ends by itself (a time limit given
//   as an argument, or the end of the stream / connection / endpoint). A
//   destroyed handle does not end a pending wait early; close() does.
// - Streams: open_uni() + write() + finish() deliver the bytes as one stream;
//   the peer sees it through accept_uni() + read_to_end(). Streams of one
//   connection may be delivered in any order. write() may keep the buffer
//   until it is acknowledged; finish() does not wait for the acknowledgement.
// - Ends: a connection ends when either side closes it (code + reason), the
//   endpoint closes, or it times out. From then on accept_uni() gives an
//   error, open_uni()/write()/finish() fail, wait_closed() returns, and
//   close_error() holds the CloseError. CloseError::text is the transport's
//   whole wording of the end; when the peer closed with a reason, text
//   contains that reason and the code. close() is idempotent; only the first
//   call's code and reason are sent.
// - Endpoint::close() closes every connection of the endpoint (code 0, empty
//   reason unless closed before), ends accept() with nullptr, and waits at
//   most ~100 ms for the peers to learn of it.
#include <asio.hpp>

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace skarvel::room {

using EndpointId = std::array<std::uint8_t, 32>;  // Ed25519 public key
using SecretSeed = std::array<std::uint8_t, 32>;  // Ed25519 secret-key seed

// Success or an error text (the transport's own wording).
struct Status {
  std::string error;
  bool ok() const { return error.empty(); }
  static Status success() { return {}; }
  static Status failure(std::string text) {
    if (text.empty()) text = "error";
    return Status{std::move(text)};
  }
};

// A value or an error text.
template <typename T>
struct Result {
  std::optional<T> value;
  std::string error;
  bool ok() const { return value.has_value(); }
  static Result of(T v) { return Result{std::move(v), {}}; }
  static Result failure(std::string text) {
    if (text.empty()) text = "error";
    return Result{std::nullopt, std::move(text)};
  }
};

// Why a connection ended.
struct CloseError {
  std::string text;      // whole description, e.g. "closed by peer: code 1: full"
  std::uint64_t code = 0;
  std::string reason;    // the peer's or our own reason text, may be empty
  bool by_peer = false;  // the remote side closed it (with code and reason)
};

// The path a connection's packets take now.
struct PathInfo {
  bool direct = false;                 // straight to the peer's IP address, not via a relay
  std::chrono::nanoseconds rtt{0};     // smoothed round-trip time
};

// The sending half of one unidirectional stream.
class SendStream {
 public:
  virtual ~SendStream() = default;
  // Queues the bytes; the stream may hold the buffer until acknowledged.
  virtual asio::awaitable<Status> write(std::vector<std::uint8_t> bytes) = 0;
  // Ends the stream; does not wait for the peer.
  virtual asio::awaitable<Status> finish() = 0;
};

// The receiving half of one unidirectional stream.
class RecvStream {
 public:
  virtual ~RecvStream() = default;
  // Reads to the end. Error when the stream is reset, the connection ends
  // first, or more than `limit` bytes arrive (then the stream is stopped).
  virtual asio::awaitable<Result<std::vector<std::uint8_t>>> read_to_end(std::size_t limit) = 0;
};

class Connection {
 public:
  virtual ~Connection() = default;
  virtual EndpointId remote_id() const = 0;
  // Tells two connections of one peer apart; unique within the endpoint.
  virtual std::uint64_t connection_id() const = 0;

  virtual asio::awaitable<Result<std::unique_ptr<SendStream>>> open_uni() = 0;
  // The next stream the peer opened; error once the connection has ended.
  virtual asio::awaitable<Result<std::unique_ptr<RecvStream>>> accept_uni() = 0;

  // Starts closing with an application code and reason; returns at once.
  virtual void close(std::uint64_t code, std::string reason) = 0;
  // Waits until the connection has ended, at most `limit`; nullopt when it is
  // still up after that time.
  virtual asio::awaitable<std::optional<CloseError>> wait_closed(std::chrono::nanoseconds limit) = 0;
  // The end, once it has happened.
  virtual std::optional<CloseError> close_error() const = 0;

  // The selected path now, or nullopt when there is none (not yet, or ended).
  virtual std::optional<PathInfo> path() const = 0;
};

// An arriving connection whose handshake may not be complete yet.
class Incoming {
 public:
  virtual ~Incoming() = default;
  // Completes the handshake; error when it fails (wrong ALPN, bad key, timeout).
  virtual asio::awaitable<Result<std::shared_ptr<Connection>>> complete() = 0;
};

class Endpoint {
 public:
  virtual ~Endpoint() = default;
  virtual EndpointId id() const = 0;

  // Waits until others can reach this endpoint by its id, at most `limit`;
  // true when reachable. (Through a relay where the transport uses one; a
  // transport that reaches peers by a known direct address is reachable once
  // bound.)
  virtual asio::awaitable<bool> wait_reachable(std::chrono::nanoseconds limit) = 0;

  // The next arriving connection; nullptr once the endpoint is closed.
  virtual asio::awaitable<std::shared_ptr<Incoming>> accept() = 0;

  // Dials the endpoint that holds `peer` with one ALPN identifier, at most
  // `limit`. How the peer's address is found is the transport's business
  // (an address book given to it, a lookup service); the caller knows only
  // the id. Error text on failure or when the time runs out.
  virtual asio::awaitable<Result<std::shared_ptr<Connection>>> connect(
      EndpointId peer, std::string alpn, std::chrono::nanoseconds limit) = 0;

  // Closes every connection and the endpoint; waits up to ~100 ms for the
  // closes to reach the peers. Idempotent.
  virtual asio::awaitable<void> close() = 0;
};

struct EndpointOptions {
  SecretSeed secret{};                 // the endpoint key's seed
  std::vector<std::string> alpns;      // offered and accepted, nothing else
  bool accepts = false;                // true on a host: others will dial this endpoint
};

// Makes endpoints. One per application; shared by the rooms it opens.
class Transport {
 public:
  virtual ~Transport() = default;
  // Builds and binds an endpoint whose tasks run on `executor`. Error text
  // is the transport's description of the failed bind.
  virtual asio::awaitable<Result<std::shared_ptr<Endpoint>>> bind(asio::any_io_executor executor,
                                                                  EndpointOptions options) = 0;
};

}  // namespace skarvel::room
