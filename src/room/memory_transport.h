#pragma once
// The room transport in memory: endpoints on one MemoryNetwork reach each
// other by id, connections deliver whole streams at finish(). Deterministic
// and fast, for tests of frames, links, catch-up, coalescing and closing.
// Knobs let a test make binds fail, keep an endpoint unreachable, break a
// connection abruptly, fail sends, set paths, or inject raw streams.
#include "async.h"
#include "transport.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace skarvel::room {

class MemoryEndpoint;

class MemoryConnection : public Connection, public std::enable_shared_from_this<MemoryConnection> {
 public:
  MemoryConnection(EndpointId remote, std::uint64_t id, std::optional<PathInfo> path);
  ~MemoryConnection() override;

  EndpointId remote_id() const override { return remote_; }
  std::uint64_t connection_id() const override { return id_; }
  asio::awaitable<Result<std::unique_ptr<SendStream>>> open_uni() override;
  asio::awaitable<Result<std::unique_ptr<RecvStream>>> accept_uni() override;
  void close(std::uint64_t code, std::string reason) override;
  asio::awaitable<std::optional<CloseError>> wait_closed(std::chrono::nanoseconds limit) override;
  std::optional<CloseError> close_error() const override;
  std::optional<PathInfo> path() const override;

  // Test knobs.
  void set_path(std::optional<PathInfo> path);
  void fail_sends(bool on);
  // Ends both halves at once without a close from either, as a lost peer
  // does; both sides' texts are `text`.
  void sever(const std::string& text);
  // Delivers raw bytes to the other half as one stream (false when ended).
  bool send_raw(std::vector<std::uint8_t> bytes);
  // Delivers a stream to the other half whose read fails.
  bool send_broken();
  std::size_t streams_sent() const { return streams_sent_.load(); }

  // Used by the network.
  static void pair(const std::shared_ptr<MemoryConnection>& a, const std::shared_ptr<MemoryConnection>& b);
  bool deliver(std::unique_ptr<RecvStream> stream);  // onto this half's incoming streams
  bool end(CloseError error);                        // false when already ended
  std::shared_ptr<MemoryConnection> other() const;

 private:
  friend class MemorySendStream;
  const EndpointId remote_;
  const std::uint64_t id_;
  mutable std::mutex mutex_;
  std::weak_ptr<MemoryConnection> other_;
  std::optional<CloseError> error_;
  std::optional<PathInfo> path_;
  bool fail_sends_ = false;
  std::atomic<std::size_t> streams_sent_{0};
  AsyncQueue<std::unique_ptr<RecvStream>> incoming_;
  AsyncEvent ended_;
};

class MemoryNetwork;

class MemoryEndpoint : public Endpoint, public std::enable_shared_from_this<MemoryEndpoint> {
 public:
  MemoryEndpoint(std::shared_ptr<MemoryNetwork> network, EndpointId id, EndpointOptions options, bool reachable);
  EndpointId id() const override { return id_; }
  asio::awaitable<bool> wait_reachable(std::chrono::nanoseconds limit) override;
  asio::awaitable<std::shared_ptr<Incoming>> accept() override;
  asio::awaitable<Result<std::shared_ptr<Connection>>> connect(EndpointId peer, std::string alpn,
                                                               std::chrono::nanoseconds limit) override;
  asio::awaitable<void> close() override;

  bool accepts() const { return options_.accepts; }
  bool speaks(const std::string& alpn) const;
  bool closed() const;
  // The live connections of this endpoint, oldest first.
  std::vector<std::shared_ptr<MemoryConnection>> connections() const;
  // Used by the network: an arriving connection (nullptr: a failed handshake).
  bool arrive(std::shared_ptr<MemoryConnection> server_half, std::string handshake_error);
  void adopt(const std::shared_ptr<MemoryConnection>& half);

 private:
  const std::weak_ptr<MemoryNetwork> network_;
  const EndpointId id_;
  const EndpointOptions options_;
  mutable std::mutex mutex_;
  bool closed_ = false;
  std::vector<std::weak_ptr<MemoryConnection>> connections_;
  AsyncQueue<std::shared_ptr<Incoming>> arrivals_;
  AsyncEvent reachable_;
};

class MemoryNetwork : public Transport, public std::enable_shared_from_this<MemoryNetwork> {
 public:
  static std::shared_ptr<MemoryNetwork> create() { return std::make_shared<MemoryNetwork>(); }

  asio::awaitable<Result<std::shared_ptr<Endpoint>>> bind(asio::any_io_executor executor,
                                                          EndpointOptions options) override;

  // Test knobs.
  void fail_binds(std::string text);  // empty: binds succeed again
  void set_reachable(bool on);        // for endpoints bound from now on
  void set_default_path(std::optional<PathInfo> path);
  std::shared_ptr<MemoryEndpoint> find(const EndpointId& id) const;
  std::size_t binds() const { return binds_.load(); }

  // Used by endpoints.
  void forget(const EndpointId& id, const MemoryEndpoint* endpoint);
  std::uint64_t next_connection_id() { return ++connection_ids_; }
  std::optional<PathInfo> default_path() const;

 private:
  mutable std::mutex mutex_;
  std::map<EndpointId, std::weak_ptr<MemoryEndpoint>> endpoints_;
  std::string bind_error_;
  bool reachable_ = true;
  std::optional<PathInfo> default_path_ = PathInfo{true, std::chrono::milliseconds(1)};
  std::atomic<std::uint64_t> connection_ids_{0};
  std::atomic<std::size_t> binds_{0};
};

}  // namespace skarvel::room
