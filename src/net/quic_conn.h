#pragma once
// One QUIC connection: the ngtcp2 state machine with its TLS session and its
// unidirectional streams. Everything but the snapshot getters runs on the
// endpoint's strand; the endpoint feeds it datagrams and the handles in
// quic_transport.cpp call it.
#include <ngtcp2/ngtcp2.h>

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "net/notifier.h"
#include "net/path_layer.h"
#include "net/tls_session.h"
#include "room/transport.h"

namespace skarvel::net {

class EndpointCore;

struct QuicTimes {
  std::chrono::milliseconds idle_timeout{5000};
  std::chrono::milliseconds keep_alive{1000};
  std::chrono::milliseconds handshake_timeout{10000};
};

// The sending half of a stream. Chunks stay put until the stream closes,
// because ngtcp2 resends lost data straight from them.
struct SendStreamState {
  std::int64_t id = -1;
  std::deque<std::vector<std::uint8_t>> chunks;
  std::size_t chunk = 0, offset = 0;  // the next byte not yet handed to ngtcp2
  bool fin = false, fin_sent = false;
  bool stopped = false;  // the peer asked us to stop, or the stream closed
  bool has_unsent() const { return !stopped && (chunk < chunks.size() || (fin && !fin_sent)); }
};

// The receiving half of a stream the peer opened.
struct RecvStreamState {
  std::int64_t id = -1;
  std::vector<std::uint8_t> data;  // arrived, not yet taken by a read
  bool fin = false, reset = false;
  bool released = false;  // its stream credit went back to the peer
};

class QuicConn : public std::enable_shared_from_this<QuicConn> {
 public:
  struct Setup {
    std::shared_ptr<EndpointCore> core;
    VirtualAddress peer;
    std::uint64_t serial = 0;
    std::vector<std::string> alpns;
    std::optional<room::EndpointId> expected;  // a client: the id it dialled
    QuicTimes times;
    std::uint64_t stream_credit = 128;  // streams the peer may open towards us at once
  };
  static room::Result<std::shared_ptr<QuicConn>> client(Setup setup);
  // `original` is the id the client first dialled when it comes back after a
  // Retry (then initial.dcid is the id the Retry gave it); null otherwise.
  static room::Result<std::shared_ptr<QuicConn>> server(Setup setup, const ngtcp2_pkt_hd& initial,
                                                        const ngtcp2_cid* original);
  QuicConn(const QuicConn&) = delete;
  QuicConn& operator=(const QuicConn&) = delete;
  ~QuicConn();

  // --- on the strand ---
  void on_packet(const std::uint8_t* data, std::size_t size);
  void flush();
  // Application close with code and reason (only the first counts).
  void close(std::uint64_t code, std::string reason);
  // Ends at once without a word to the peer.
  void abandon(std::string text);
  bool ended() const { return phase_ == Phase::ended; }
  bool open() const { return phase_ == Phase::open; }
  VirtualAddress peer() const { return peer_; }
  const std::vector<std::string>& cids() const { return cids_; }
  void add_cid(const ngtcp2_cid& cid);

  // The waits hold the connection until they end, whoever called them.
  asio::awaitable<room::Status> wait_open(Clock::time_point deadline);
  asio::awaitable<room::Result<std::int64_t>> open_uni();
  room::Status write(std::int64_t stream, std::vector<std::uint8_t> bytes);
  room::Status finish(std::int64_t stream);
  asio::awaitable<room::Result<std::shared_ptr<RecvStreamState>>> accept_uni();
  asio::awaitable<room::Result<std::vector<std::uint8_t>>> read_to_end(std::shared_ptr<RecvStreamState> s,
                                                                         std::size_t limit);
  // Gives the stream's credit back to the peer, once.
  void release(RecvStreamState& s);
  asio::awaitable<std::optional<room::CloseError>> wait_closed(Clock::time_point deadline);

  // --- any thread ---
  std::optional<room::CloseError> close_error() const;
  std::optional<room::PathInfo> path() const;
  room::EndpointId remote_id() const;
  std::uint64_t serial() const { return serial_; }

 private:
  enum class Phase { handshake, open, ended };
  explicit QuicConn(Setup setup);
  asio::awaitable<room::Status> do_wait_open(Clock::time_point deadline);
  asio::awaitable<room::Result<std::int64_t>> do_open_uni();
  asio::awaitable<room::Result<std::shared_ptr<RecvStreamState>>> do_accept_uni();
  asio::awaitable<room::Result<std::vector<std::uint8_t>>> do_read_to_end(std::shared_ptr<RecvStreamState> s,
                                                                            std::size_t limit);
  asio::awaitable<std::optional<room::CloseError>> do_wait_closed(Clock::time_point deadline);
  room::Status init(bool server, const ngtcp2_cid& dcid, const ngtcp2_cid& scid, std::uint32_t version,
                    const ngtcp2_pkt_hd* initial, const ngtcp2_cid* original);
  void send(const std::uint8_t* data, std::size_t size);  // to the peer, while the endpoint lives
  void arm_timer();
  void on_timer();
  void end(room::CloseError why);
  void close_with(const ngtcp2_connection_close_error& ccerr, room::CloseError why);
  void fail_liberr(int rv);
  void end_by_peer();
  SendStreamState* next_to_send(const std::vector<std::int64_t>& skip);
  void update_snapshot();
  ngtcp2_path path_for_ngtcp2(sockaddr_in6& local, sockaddr_in6& remote) const;

  friend struct ConnCallbacks;
  bool check_peer(gnutls_session_t session);
  int on_handshake_completed();
  int on_stream_open(std::int64_t id);
  int on_stream_data(std::uint32_t flags, std::int64_t id, const std::uint8_t* data, std::size_t size);
  int on_stream_close(std::int64_t id);
  int on_stream_reset(std::int64_t id);
  int on_stop_sending(std::int64_t id);
  int on_new_cid(ngtcp2_cid* cid, std::uint8_t* token, std::size_t cidlen);
  int on_remove_cid(const ngtcp2_cid* cid);

  struct ConnDeleter {
    void operator()(ngtcp2_conn* c) const { ngtcp2_conn_del(c); }
  };

  // The endpoint owns its connections, not the other way round: a connection
  // left in the endpoint's table when the runtime stops must not keep it alive.
  std::weak_ptr<EndpointCore> core_;
  VirtualAddress peer_;
  std::uint64_t serial_;
  std::vector<std::string> alpns_;
  std::optional<room::EndpointId> expected_;
  QuicTimes times_;
  std::uint64_t stream_credit_;
  bool server_ = false;

  TlsLink link_{};
  TlsSession tls_;
  std::unique_ptr<ngtcp2_conn, ConnDeleter> conn_;  // deleted before tls_ (declared after it)
  asio::steady_timer timer_;
  Phase phase_ = Phase::handshake;
  std::string handshake_fault_;  // our own reason for a refused handshake
  std::uint8_t fault_alert_ = 0;  // the TLS alert that goes with it
  bool peer_checked_ = false;     // the peer's certificate passed check_peer
  std::vector<std::string> cids_;  // registered with the endpoint
  std::vector<std::uint8_t> close_packet_;
  int close_resends_ = 0;
  std::map<std::int64_t, SendStreamState> sending_;
  std::map<std::int64_t, std::shared_ptr<RecvStreamState>> receiving_;
  std::deque<std::shared_ptr<RecvStreamState>> arrived_;  // not yet accepted
  Notifier changed_;

  // Read from any thread.
  mutable std::mutex snapshot_mutex_;
  room::EndpointId remote_id_{};
  std::optional<room::CloseError> end_;
  bool snapshot_open_ = false;
  std::chrono::nanoseconds rtt_{0};
  bool direct_ = true;
};

}  // namespace skarvel::net
