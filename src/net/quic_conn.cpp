/*
 * Drives one QUIC connection through ngtcp2. Datagrams enter through on_packet, where ngtcp2
 * decrypts them and calls back into the connection; the callbacks update phase_ and the stream
 * tables and signal changed_. flush then turns queued stream data, acknowledgements and window
 * updates into packets and rearms the timer that drives ngtcp2 when nothing arrives. The
 * coroutines at the end sleep on changed_ and check the state again on waking. The phase moves
 * from handshake to open to ended, or straight to ended, and does not go back; what other threads
 * may read is a copy kept under snapshot_mutex_.
 */
#include "net/quic_conn.h"

#include <gnutls/crypto.h>
#include <ngtcp2/ngtcp2_crypto.h>

#include <algorithm>
#include <array>
#include <cstdio>

#include "net/close_text.h"
#include "net/held.h"
#include "net/quic_endpoint.h"
#include "net/text.h"

namespace skarvel::net {

namespace {

// Stream and connection windows: a frame of the room fits one stream window,
// and the connection window bounds what an unread peer can make us hold.
constexpr std::uint64_t kStreamWindow = 128 * 1024;
// Equals sixteen full stream windows (16 * 128 KiB). Once unread streams hold that much together,
// the peer is stalled on all its streams until a read or a release gives credit back.
constexpr std::uint64_t kConnectionWindow = 2 * 1024 * 1024;
// Our own streams not yet done with at once, whatever credit the peer grants:
// each holds its bytes until acknowledged, so a peer that grants many streams
// but takes no data must not make us hold every frame sent to it.
constexpr std::size_t kMaxSending = 128;
// release also sends it for a stream dropped before its end.
constexpr std::uint64_t kStopCode = 1;      // STOP_SENDING code for a stream over the read limit
constexpr std::size_t kPacketBuffer = NGTCP2_MAX_PMTUD_UDP_PAYLOAD_SIZE;
// Largest UDP payload we send.
constexpr std::size_t kMaxPacket = 1400;

// arm_timer turns ngtcp2's expiry back into a Clock::time_point, so both must count nanoseconds
// from the same clock's epoch.
ngtcp2_tstamp timestamp() {
  return static_cast<ngtcp2_tstamp>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count());
}

void random_bytes(std::uint8_t* dest, std::size_t size) { gnutls_rnd(GNUTLS_RND_RANDOM, dest, size); }

// size must not exceed NGTCP2_MAX_CIDLEN, the length of the fixed array inside ngtcp2_cid.
ngtcp2_cid random_cid(std::size_t size) {
  ngtcp2_cid cid{};
  cid.datalen = size;
  random_bytes(cid.data, size);
  return cid;
}

// The length is passed explicitly because an id is random binary and may contain zero bytes.
std::string cid_key(const ngtcp2_cid& cid) {
  return std::string(reinterpret_cast<const char*>(cid.data), cid.datalen);
}

// Whole seconds are shortened: 5000 gives "5 s", while 1500 stays "1500 ms".
std::string ms_text(std::chrono::milliseconds ms) {
  if (ms.count() % 1000 == 0) return std::to_string(ms.count() / 1000) + " s";
  return std::to_string(ms.count()) + " ms";
}

}  // namespace

// ngtcp2 calls these with the connection as user data.
struct ConnCallbacks {
  static QuicConn* self(void* user) { return static_cast<QuicConn*>(user); }

  // ngtcp2's crypto helper hands back just the ref. The cast relies on ref lying at the very start
  // of TlsLink; owner, set in init, then leads to the connection.
  static ngtcp2_conn* get_conn(ngtcp2_crypto_conn_ref* ref) {
    auto* link = reinterpret_cast<TlsLink*>(ref);
    return static_cast<QuicConn*>(link->owner)->conn_.get();
  }
  static bool check_peer(void* owner, gnutls_session_t session) {
    return static_cast<QuicConn*>(owner)->check_peer(session);
  }
  static int handshake_completed(ngtcp2_conn*, void* user) { return self(user)->on_handshake_completed(); }
  static int stream_open(ngtcp2_conn*, std::int64_t id, void* user) { return self(user)->on_stream_open(id); }
  static int recv_stream_data(ngtcp2_conn*, std::uint32_t flags, std::int64_t id, std::uint64_t,
                              const std::uint8_t* data, std::size_t size, void* user, void*) {
    return self(user)->on_stream_data(flags, id, data, size);
  }
  static int stream_close(ngtcp2_conn*, std::uint32_t, std::int64_t id, std::uint64_t, void* user, void*) {
    return self(user)->on_stream_close(id);
  }
  static int stream_reset(ngtcp2_conn*, std::int64_t id, std::uint64_t, std::uint64_t, void* user, void*) {
    return self(user)->on_stream_reset(id);
  }
  static int stop_sending(ngtcp2_conn*, std::int64_t id, std::uint64_t, void* user, void*) {
    return self(user)->on_stop_sending(id);
  }
  // The new limit is not needed here: do_open_uni wakes and simply asks ngtcp2 for a stream again.
  static int extend_uni(ngtcp2_conn*, std::uint64_t, void* user) {
    self(user)->changed_.notify();
    return 0;
  }
  static void rand(std::uint8_t* dest, std::size_t size, const ngtcp2_rand_ctx*) {
    gnutls_rnd(GNUTLS_RND_NONCE, dest, size);
  }
  static int new_cid(ngtcp2_conn*, ngtcp2_cid* cid, std::uint8_t* token, std::size_t size, void* user) {
    return self(user)->on_new_cid(cid, token, size);
  }
  static int remove_cid(ngtcp2_conn*, const ngtcp2_cid* cid, void* user) { return self(user)->on_remove_cid(cid); }

  // The ngtcp2_crypto helpers do the TLS and packet protection work; the rest lead to QuicConn.
  // The two roles differ just in how the first flight starts and in that a client must handle a
  // Retry. Entries not set stay null from the value initialisation.
  static ngtcp2_callbacks make(bool server) {
    ngtcp2_callbacks cb{};
    if (server) {
      cb.recv_client_initial = ngtcp2_crypto_recv_client_initial_cb;
    } else {
      cb.client_initial = ngtcp2_crypto_client_initial_cb;
      cb.recv_retry = ngtcp2_crypto_recv_retry_cb;
    }
    cb.recv_crypto_data = ngtcp2_crypto_recv_crypto_data_cb;
    cb.encrypt = ngtcp2_crypto_encrypt_cb;
    cb.decrypt = ngtcp2_crypto_decrypt_cb;
    cb.hp_mask = ngtcp2_crypto_hp_mask_cb;
    cb.update_key = ngtcp2_crypto_update_key_cb;
    cb.delete_crypto_aead_ctx = ngtcp2_crypto_delete_crypto_aead_ctx_cb;
    cb.delete_crypto_cipher_ctx = ngtcp2_crypto_delete_crypto_cipher_ctx_cb;
    cb.get_path_challenge_data = ngtcp2_crypto_get_path_challenge_data_cb;
    cb.version_negotiation = ngtcp2_crypto_version_negotiation_cb;
    cb.handshake_completed = handshake_completed;
    cb.stream_open = stream_open;
    cb.recv_stream_data = recv_stream_data;
    cb.stream_close = stream_close;
    cb.stream_reset = stream_reset;
    cb.stream_stop_sending = stop_sending;
    cb.extend_max_local_streams_uni = extend_uni;
    cb.rand = rand;
    cb.get_new_connection_id = new_cid;
    cb.remove_connection_id = remove_cid;
    return cb;
  }
};

// core_ copies setup.core instead of moving it, because timer_, initialised last, still needs the
// pointer for its strand. The object cannot be used until init has succeeded.
QuicConn::QuicConn(Setup setup)
    : core_(setup.core),
      peer_(setup.peer),
      serial_(setup.serial),
      alpns_(std::move(setup.alpns)),
      expected_(setup.expected),
      times_(setup.times),
      stream_credit_(setup.stream_credit),
      timer_(setup.core->strand()) {}

QuicConn::~QuicConn() = default;

// Nothing is sent and no timer is armed here: the caller's first flush writes the Initial packet
// and starts the timer.
room::Result<std::shared_ptr<QuicConn>> QuicConn::client(Setup setup) {
  using R = room::Result<std::shared_ptr<QuicConn>>;
  // The shared_ptr must own the object before init runs, since add_cid calls shared_from_this. The
  // constructor is private, hence new rather than make_shared.
  std::shared_ptr<QuicConn> c(new QuicConn(std::move(setup)));
  // A client has to invent the server's first connection id; the server replaces it with one of
  // its own during the handshake.
  const ngtcp2_cid dcid = random_cid(18);
  const ngtcp2_cid scid = random_cid(EndpointCore::kCidLength);
  if (auto st = c->init(false, dcid, scid, NGTCP2_PROTO_VER_V1, nullptr, nullptr); !st.ok())
    return R::failure(st.error);
  return R::of(std::move(c));
}

// Takes just the header of the first packet. The datagram itself still has to go through
// on_packet, or the handshake does not start. The client's scid becomes the id we send to.
room::Result<std::shared_ptr<QuicConn>> QuicConn::server(Setup setup, const ngtcp2_pkt_hd& initial,
                                                         const ngtcp2_cid* original) {
  using R = room::Result<std::shared_ptr<QuicConn>>;
  std::shared_ptr<QuicConn> c(new QuicConn(std::move(setup)));
  const ngtcp2_cid scid = random_cid(EndpointCore::kCidLength);
  if (auto st = c->init(true, initial.scid, scid, initial.version, &initial, original); !st.ok())
    return R::failure(st.error);
  return R::of(std::move(c));
}

// ngtcp2 sees one fixed path between virtual addresses, so a switch between relay and direct below
// does not look like a migration to it. The result points into local and remote, which must
// outlive its use.
ngtcp2_path QuicConn::path_for_ngtcp2(sockaddr_in6& local, sockaddr_in6& remote) const {
  local = VirtualAddress{0}.sockaddr();
  remote = peer_.sockaddr();
  ngtcp2_path path{};
  path.local.addr = reinterpret_cast<ngtcp2_sockaddr*>(&local);
  path.local.addrlen = sizeof local;
  path.remote.addr = reinterpret_cast<ngtcp2_sockaddr*>(&remote);
  path.remote.addrlen = sizeof remote;
  return path;
}

// The order matters: link_ is filled before the TLS session gets its address, the session is
// attached once conn_ exists, and ids are routed last, so that a failure on the way leaves no
// route to a half-built connection.
room::Status QuicConn::init(bool server, const ngtcp2_cid& dcid, const ngtcp2_cid& scid, std::uint32_t version,
                            const ngtcp2_pkt_hd* initial, const ngtcp2_cid* original) {
  auto core = core_.lock();
  if (!core) return room::Status::failure("the endpoint is closed");
  server_ = server;
  link_.ref.get_conn = ConnCallbacks::get_conn;
  link_.ref.user_data = this;
  link_.check = ConnCallbacks::check_peer;
  link_.owner = this;

  ngtcp2_settings settings;
  ngtcp2_settings_default(&settings);
  settings.initial_ts = timestamp();
  // Packets fit a relay's forward (its 34-byte head included) inside a
  // 1500-byte link without fragments, on whichever path they take.
  settings.max_tx_udp_payload_size = kMaxPacket;
  settings.no_pmtud = 1;
  settings.handshake_timeout = static_cast<ngtcp2_duration>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(times_.handshake_timeout).count());

  ngtcp2_transport_params params;
  ngtcp2_transport_params_default(&params);
  // With no credit for bidirectional streams, a peer that opens one breaks the protocol and ngtcp2
  // ends the connection.
  params.initial_max_streams_bidi = 0;
  // The starting credit; release adds one stream back for each stream done with, which keeps the
  // number in use at once within it.
  params.initial_max_streams_uni = stream_credit_;
  params.initial_max_stream_data_bidi_local = 0;
  params.initial_max_stream_data_bidi_remote = 0;
  params.initial_max_stream_data_uni = kStreamWindow;
  params.initial_max_data = kConnectionWindow;
  params.max_idle_timeout = static_cast<ngtcp2_duration>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(times_.idle_timeout).count());
  // Peers stay on the path the path layer gives them.
  params.disable_active_migration = 1;
  if (server) {
    // The client compares these ids with those it saw on the wire and drops the handshake if they
    // differ. After a Retry the Initial is addressed to the id the Retry gave, so that one goes
    // into retry_scid and the first id dialled comes from original.
    if (original) {
      params.original_dcid = *original;
      params.retry_scid = initial->dcid;
      params.retry_scid_present = 1;
    } else {
      params.original_dcid = initial->dcid;
    }
    // The token is derived from the endpoint's secret and the id, so it can be computed again
    // later without this connection's state. QUIC lets only a server send it as a transport
    // parameter.
    params.stateless_reset_token_present = 1;
    if (ngtcp2_crypto_generate_stateless_reset_token(params.stateless_reset_token, core->reset_secret().data(),
                                                     core->reset_secret().size(), &scid) != 0)
      return room::Status::failure("QUIC: stateless reset token");
  }

  sockaddr_in6 local{}, remote{};
  const ngtcp2_path path = path_for_ngtcp2(local, remote);
  const ngtcp2_callbacks callbacks = ConnCallbacks::make(server);
  ngtcp2_conn* raw = nullptr;
  // ngtcp2 copies the path, callbacks, settings and parameters, so these locals may go when init
  // returns.
  const int rv = server ? ngtcp2_conn_server_new(&raw, &dcid, &scid, &path, version, &callbacks, &settings,
                                                 &params, nullptr, this)
                        : ngtcp2_conn_client_new(&raw, &dcid, &scid, &path, version, &callbacks, &settings,
                                                 &params, nullptr, this);
  if (rv != 0) return room::Status::failure(std::string("QUIC: ") + ngtcp2_strerror(rv));
  // Owned from here on, so the failure return below frees it.
  conn_.reset(raw);

  auto session = make_tls_session({server, core->identity().credentials(), alpns_, &link_});
  if (!session.ok()) return room::Status::failure(session.error);
  tls_ = std::move(*session.value);
  ngtcp2_conn_set_tls_native_handle(conn_.get(), tls_.get());
  // At the defaults a ping follows 1 s of quiet against an idle timeout of 5 s, so an idle but
  // reachable peer is kept and a few lost pings do not end the connection.
  ngtcp2_conn_set_keep_alive_timeout(
      conn_.get(),
      static_cast<ngtcp2_duration>(std::chrono::duration_cast<std::chrono::nanoseconds>(times_.keep_alive).count()));
  add_cid(scid);
  if (server) add_cid(initial->dcid);  // the client repeats its Initial to the id it chose
  return room::Status::success();
}

// Needs a shared_ptr to own the connection already. The key stays in cids_ so the route can be
// found again for removal.
void QuicConn::add_cid(const ngtcp2_cid& cid) {
  cids_.push_back(cid_key(cid));
  if (auto core = core_.lock()) core->route(cids_.back(), shared_from_this());
}

// ---- TLS and ngtcp2 callbacks ----

bool QuicConn::check_peer(gnutls_session_t session) {
  // Runs during the handshake, called from the TLS side. On refusal the reason is left in
  // handshake_fault_, which fail_liberr prefers over the bare alert text.
  auto key = peer_ed25519_key(session);
  if (!key) {
    handshake_fault_ = "the peer presented no Ed25519 certificate";
    return false;
  }
  // Without an expected id any Ed25519 key the peer presents is accepted, and remote_id tells
  // which one it was.
  if (expected_ && *key != *expected_) {
    // Pinning: the server must hold the very key the guest dialled.
    handshake_fault_ = "the server's key " + hex_id(*key).substr(0, 12) + " is not the id dialled, " +
                       hex_id(*expected_).substr(0, 12);
    return false;
  }
  peer_checked_ = true;
  std::lock_guard hold(snapshot_mutex_);
  remote_id_ = *key;
  return true;
}

// A failure code returned here comes back out of ngtcp2_conn_read_pkt in on_packet, and
// fail_liberr then builds the close from handshake_fault_ and fault_alert_. Both must therefore be
// set before returning.
int QuicConn::on_handshake_completed() {
  // GnuTLS enforces both already; a connection never opens without them.
  if (!peer_checked_) {
    handshake_fault_ = "the peer's key was not checked";
    fault_alert_ = GNUTLS_A_CERTIFICATE_REQUIRED;
    return NGTCP2_ERR_CALLBACK_FAILURE;
  }
  const std::string alpn = selected_alpn(tls_.get());
  if (std::find(alpns_.begin(), alpns_.end(), alpn) == alpns_.end()) {
    handshake_fault_ = "no common ALPN identifier";
    fault_alert_ = GNUTLS_A_NO_APPLICATION_PROTOCOL;
    return NGTCP2_ERR_CALLBACK_FAILURE;
  }
  phase_ = Phase::open;
  {
    std::lock_guard hold(snapshot_mutex_);
    snapshot_open_ = true;
  }
  // Signalled after both phase_ and its copy are set, so do_wait_open finds the connection open
  // when it wakes.
  changed_.notify();
  return 0;
}

// Bit 0x2 of a stream id marks it unidirectional: a client's ids run 2, 6, 10 and a server's 3, 7,
// 11, while 0 and 1 are bidirectional.
int QuicConn::on_stream_open(std::int64_t id) {
  // Only unidirectional streams of the peer carry data to us (bidi credit is 0).
  if (ngtcp2_conn_is_local_stream(conn_.get(), id) || (id & 0x2) == 0) return 0;
  // Shared because on_stream_close drops the entry in receiving_ while a reader, or the arrived_
  // queue, may still need the bytes.
  auto s = std::make_shared<RecvStreamState>();
  s->id = id;
  receiving_[id] = s;
  arrived_.push_back(s);
  changed_.notify();
  return 0;
}

int QuicConn::on_stream_data(std::uint32_t flags, std::int64_t id, const std::uint8_t* data, std::size_t size) {
  auto it = receiving_.find(id);
  if (it == receiving_.end()) return 0;
  auto& s = *it->second;
  // Connection credit is shared with the other streams and must not leak away. The stream's own
  // window is not widened, so the peer cannot go on sending here without bound.
  if (s.released) {
    // Nobody will read it any more: hand the credit straight back.
    ngtcp2_conn_extend_max_offset(conn_.get(), size);
  } else {
    // ngtcp2 delivers a stream's bytes in order and without repeats, so appending is enough. A
    // lone FIN comes with size 0 and adds nothing.
    s.data.insert(s.data.end(), data, data + size);
  }
  if (flags & NGTCP2_STREAM_DATA_FLAG_FIN) s.fin = true;
  changed_.notify();
  return 0;
}

// Erasing the sending half frees its chunks, which ngtcp2 no longer needs, and makes room under
// kMaxSending for do_open_uni. A receiving half closed before its FIN is marked reset, or its
// reader would wait for an end that cannot come.
int QuicConn::on_stream_close(std::int64_t id) {
  sending_.erase(id);
  if (auto it = receiving_.find(id); it != receiving_.end()) {
    if (!it->second->fin) it->second->reset = true;
    receiving_.erase(it);
  }
  changed_.notify();
  return 0;
}

// If the FIN came first, the reader still gets the whole stream, because do_read_to_end tests fin
// before reset.
int QuicConn::on_stream_reset(std::int64_t id) {
  if (auto it = receiving_.find(id); it != receiving_.end()) it->second->reset = true;
  changed_.notify();
  return 0;
}

// The entry and its chunks stay until on_stream_close; the mark just makes flush pass the stream
// over and makes write and finish refuse it.
int QuicConn::on_stop_sending(std::int64_t id) {
  if (auto it = sending_.find(id); it != sending_.end()) it->second.stopped = true;
  changed_.notify();
  return 0;
}

int QuicConn::on_new_cid(ngtcp2_cid* cid, std::uint8_t* token, std::size_t size) {
  *cid = random_cid(size);
  auto core = core_.lock();
  if (!core || ngtcp2_crypto_generate_stateless_reset_token(token, core->reset_secret().data(),
                                                            core->reset_secret().size(), cid) != 0)
    return NGTCP2_ERR_CALLBACK_FAILURE;
  // Routed before the peer learns of the id, so the first datagram sent to it already finds this
  // connection. On the failure above, no route is made.
  add_cid(*cid);
  return 0;
}

int QuicConn::on_remove_cid(const ngtcp2_cid* cid) {
  const std::string key = cid_key(*cid);
  if (auto core = core_.lock()) core->unroute(key);
  std::erase(cids_, key);
  return 0;
}

// ---- packets in and out ----

void QuicConn::on_packet(const std::uint8_t* data, std::size_t size) {
  // close_packet_ is filled only by close_with, so after a timeout, an abandon or the peer's own
  // close nothing is answered. With the two copies sent at the close, the peer gets at most 2 + 8
  // = 10.
  if (phase_ == Phase::ended) {
    // Answer a peer that missed our close, a few times only.
    if (!close_packet_.empty() && close_resends_ < 8) {
      ++close_resends_;
      send(close_packet_.data(), close_packet_.size());
    }
    return;
  }
  sockaddr_in6 local{}, remote{};
  const ngtcp2_path path = path_for_ngtcp2(local, remote);
  // The stream, handshake and id callbacks run inside this call, and an error one of them returns
  // comes out as rv.
  const int rv = ngtcp2_conn_read_pkt(conn_.get(), &path, nullptr, data, size, timestamp());
  if (rv != 0) {
    switch (rv) {
      // The peer has closed. QUIC forbids sending in the draining state, so no close goes back.
      case NGTCP2_ERR_DRAINING:
        end_by_peer();
        return;
      case NGTCP2_ERR_DROP_CONN:
        end(local_end("dropped: the first packet was not acceptable"));
        return;
      default:
        fail_liberr(rv);
        return;
    }
  }
  update_snapshot();
  // Reading a packet sends nothing by itself: acknowledgements, handshake replies and data freed
  // by new credit leave here, and the timer moves to the new expiry.
  flush();
}

// The map is ordered by id, so older streams of ours go first and a newer one gets its turn when
// they are empty or in skip. The pointer is good just until ngtcp2 next runs, since a callback may
// erase the entry.
SendStreamState* QuicConn::next_to_send(const std::vector<std::int64_t>& skip) {
  for (auto& [id, s] : sending_)
    if (s.has_unsent() && std::find(skip.begin(), skip.end(), id) == skip.end()) return &s;
  return nullptr;
}

// Offers ngtcp2 one chunk per round. With the MORE flag, a packet that still has room is answered
// with NGTCP2_ERR_WRITE_MORE and the next round adds to it, so small chunks of several streams
// share a packet. When no stream has data, id -1 completes the packet under way or writes control
// frames alone. Must not be called from an ngtcp2 callback, where writing packets is forbidden.
void QuicConn::flush() {
  if (phase_ == Phase::ended) return;
  std::array<std::uint8_t, kPacketBuffer> buf;
  ngtcp2_path_storage ps;
  ngtcp2_path_storage_zero(&ps);
  ngtcp2_pkt_info pi{};
  const ngtcp2_tstamp ts = timestamp();
  const std::size_t max_size =
      std::min(buf.size(), ngtcp2_conn_get_path_max_tx_udp_payload_size(conn_.get()));
  std::vector<std::int64_t> blocked;  // streams that cannot send now
  // Rounds that produce no packet count too, so the loop ends whatever ngtcp2 answers.
  for (int packets = 0; packets < 4096; ++packets) {
    SendStreamState* s = next_to_send(blocked);
    std::int64_t id = -1;
    ngtcp2_vec vec{};
    std::size_t count = 0;
    std::uint32_t flags = NGTCP2_WRITE_STREAM_FLAG_MORE;
    if (s) {
      id = s->id;
      if (s->chunk < s->chunks.size()) {
        auto& c = s->chunks[s->chunk];
        vec.base = c.data() + s->offset;
        vec.len = c.size() - s->offset;
        count = 1;
      }
      // FIN goes with the last chunk. With three chunks, chunk 1 gives 1 + 1 = 2 and no FIN, chunk
      // 2 gives 2 + 1 = 3 and sets it. If all were handed over before finish, 3 + 0 = 3 sends the
      // FIN with no data.
      if (s->fin && s->chunk + count >= s->chunks.size()) flags |= NGTCP2_WRITE_STREAM_FLAG_FIN;
    }
    ngtcp2_ssize written = -1;
    const ngtcp2_ssize n = ngtcp2_conn_writev_stream(conn_.get(), &ps.path, &pi, buf.data(), max_size, &written,
                                                     flags, id, count ? &vec : nullptr, count, ts);
    // Look the stream up again: ngtcp2 may have closed it while writing.
    auto advance = [&] {
      auto it = sending_.find(id);
      // written stays negative when the packet took no stream frame; 0 is valid and can mean a FIN
      // on its own.
      if (id < 0 || written < 0 || it == sending_.end()) return;
      SendStreamState& st = it->second;
      // A chunk of 1000 bytes of which 600 fit leaves offset at 600, and the next round offers the
      // other 400. Once all 1000 are taken, chunk moves on and offset returns to 0. The bytes stay
      // in place for resending.
      st.offset += static_cast<std::size_t>(written);
      while (st.chunk < st.chunks.size() && st.offset >= st.chunks[st.chunk].size()) {
        ++st.chunk;
        st.offset = 0;
      }
      if ((flags & NGTCP2_WRITE_STREAM_FLAG_FIN) && st.chunk >= st.chunks.size()) st.fin_sent = true;
    };
    if (n < 0) {
      // These concern one stream, not the connection. A stream blocked by flow control is skipped
      // for this flush alone, while one that is shut or gone is marked stopped for good. Without
      // the blocked list next_to_send would return the same stream again.
      if (n == NGTCP2_ERR_STREAM_DATA_BLOCKED || n == NGTCP2_ERR_STREAM_SHUT_WR ||
          n == NGTCP2_ERR_STREAM_NOT_FOUND) {
        if (auto it = sending_.find(id); it != sending_.end() && n != NGTCP2_ERR_STREAM_DATA_BLOCKED)
          it->second.stopped = true;
        blocked.push_back(id);
        continue;
      }
      // The data is in the unfinished packet inside buf, so there is nothing to send yet and the
      // next round must pass the same buffer.
      if (n == NGTCP2_ERR_WRITE_MORE) {
        advance();
        continue;
      }
      fail_liberr(static_cast<int>(n));
      return;
    }
    advance();
    if (n == 0) break;  // nothing more, or the congestion window is full
    send(buf.data(), static_cast<std::size_t>(n));
  }
  // Comes after writing, because what was sent changes when ngtcp2 next wants to be called.
  arm_timer();
}

void QuicConn::arm_timer() {
  const ngtcp2_tstamp expiry = ngtcp2_conn_get_expiry(conn_.get());
  // UINT64_MAX is ngtcp2's way of saying that no timer is due.
  if (expiry == UINT64_MAX) {
    timer_.cancel();
    return;
  }
  // Setting a new expiry cancels the wait before it, whose handler then returns on its error code.
  // A time already past fires at once.
  timer_.expires_at(Clock::time_point(std::chrono::nanoseconds(expiry)));
  // Holds the connection weakly, so a pending timer does not keep it alive.
  timer_.async_wait([weak = weak_from_this()](const asio::error_code& ec) {
    if (ec) return;
    if (auto self = weak.lock()) self->on_timer();
  });
}

void QuicConn::on_timer() {
  // A wait that had already fired when end cancelled the timer can still arrive here.
  if (phase_ == Phase::ended) return;
  const int rv = ngtcp2_conn_handle_expiry(conn_.get(), timestamp());
  // Both timeouts end without a close packet, since the peer has gone silent.
  if (rv == NGTCP2_ERR_IDLE_CLOSE) {
    end(local_end("timed out: nothing heard from the peer for " + ms_text(times_.idle_timeout)));
    return;
  }
  if (rv == NGTCP2_ERR_HANDSHAKE_TIMEOUT) {
    end(local_end("timed out: the handshake did not finish within " + ms_text(times_.handshake_timeout)));
    return;
  }
  if (rv != 0) {
    fail_liberr(rv);
    return;
  }
  flush();
}

// ---- ends ----

void QuicConn::end(room::CloseError why) {
  // The first end wins: a later cause does not replace the reason already stored.
  if (phase_ == Phase::ended) return;
  phase_ = Phase::ended;
  timer_.cancel();
  {
    std::lock_guard hold(snapshot_mutex_);
    end_ = std::move(why);
    snapshot_open_ = false;
  }
  // Comes after phase_ and end_ are set, so a woken waiter finds both the end and its reason.
  changed_.notify();
  if (auto core = core_.lock()) core->retire_later(shared_from_this());
}

void QuicConn::close_with(const ngtcp2_connection_close_error& ccerr, room::CloseError why) {
  if (phase_ == Phase::ended) return;
  std::array<std::uint8_t, kPacketBuffer> buf;
  ngtcp2_path_storage ps;
  ngtcp2_path_storage_zero(&ps);
  const ngtcp2_ssize n = ngtcp2_conn_write_connection_close(conn_.get(), &ps.path, nullptr, buf.data(),
                                                            buf.size(), &ccerr, timestamp());
  // If ngtcp2 writes no packet, close_packet_ stays empty, the peer is told nothing and the
  // connection still ends below.
  if (n > 0) {
    close_packet_.assign(buf.data(), buf.data() + n);
    // Twice: a lost close would leave the peer waiting for its idle timeout.
    send(close_packet_.data(), close_packet_.size());
    send(close_packet_.data(), close_packet_.size());
  }
  end(std::move(why));
}

// Ends the connection for an ngtcp2 error and tells the peer. A TLS failure, or a callback failure
// with a reason in handshake_fault_, is sent as a TLS alert: for a missing ALPN match the alert is
// 120, which QUIC carries as 0x100 + 120 = 0x178. A callback failure without a reason, such as one
// from on_new_cid, goes out as a plain transport error.
void QuicConn::fail_liberr(int rv) {
  ngtcp2_connection_close_error ccerr;
  ngtcp2_connection_close_error_default(&ccerr);
  std::string text;
  if (rv == NGTCP2_ERR_CRYPTO || (rv == NGTCP2_ERR_CALLBACK_FAILURE && !handshake_fault_.empty())) {
    std::uint8_t alert = fault_alert_ ? fault_alert_ : ngtcp2_conn_get_tls_alert(conn_.get());
    if (alert == 0) alert = GNUTLS_A_HANDSHAKE_FAILURE;
    ngtcp2_connection_close_error_set_transport_error_tls_alert(&ccerr, alert, nullptr, 0);
    // do_wait_open looks for this prefix, so the two texts must change together.
    text = "handshake failed: " + (handshake_fault_.empty() ? alert_text(alert) : handshake_fault_);
  } else {
    ngtcp2_connection_close_error_set_transport_error_liberr(&ccerr, rv, nullptr, 0);
    text = std::string("protocol error: ") + ngtcp2_strerror(rv);
  }
  close_with(ccerr, local_end(std::move(text)));
}

// ngtcp2 still holds the peer's code and reason while draining, so they are read before the
// connection is retired.
void QuicConn::end_by_peer() {
  ngtcp2_connection_close_error ccerr;
  ngtcp2_connection_close_error_default(&ccerr);
  ngtcp2_conn_get_connection_close_error(conn_.get(), &ccerr);
  end(peer_close(ccerr));
}

void QuicConn::close(std::uint64_t code, std::string reason) {
  if (phase_ == Phase::ended) return;
  // Cleaned and cut to kMaxReason before it goes into the packet, so the peer and our own
  // close_error get the same text.
  reason = clean_text({reinterpret_cast<const std::uint8_t*>(reason.data()), reason.size()}, kMaxReason);
  ngtcp2_connection_close_error ccerr;
  ngtcp2_connection_close_error_default(&ccerr);
  ngtcp2_connection_close_error_set_application_error(
      &ccerr, code, reinterpret_cast<const std::uint8_t*>(reason.data()), reason.size());
  close_with(ccerr, own_close(code, reason));  // a copy: ccerr points into `reason`
}

void QuicConn::send(const std::uint8_t* data, std::size_t size) {
  if (auto core = core_.lock()) core->paths().send(peer_, data, size);
}

// close_packet_ stays empty, so the peer gets no answer later either and finds out by its own
// timeout.
void QuicConn::abandon(std::string text) { end(local_end(std::move(text))); }

// Runs after each packet read without error, so path() shows the state as of the last one. The
// path layer is asked before the lock is taken, which keeps the lock short.
void QuicConn::update_snapshot() {
  ngtcp2_conn_stat stat{};
  ngtcp2_conn_get_conn_stat(conn_.get(), &stat);
  auto core = core_.lock();
  const bool direct = core && core->paths().direct(peer_);
  // Just after a switch between relay and direct the smoothed figure still
  // mostly holds the old path; the newest sample is the new one's.
  const bool fresh = core && core->paths().switched_lately(peer_, Clock::now());
  std::lock_guard hold(snapshot_mutex_);
  // With 80 ms smoothed over a relay and a newest sample of 12 ms just after going direct, this
  // reports 12 ms. A latest_rtt of 0 means no sample yet, and the smoothed figure is used.
  rtt_ = std::chrono::nanoseconds(fresh && stat.latest_rtt > 0 ? stat.latest_rtt : stat.smoothed_rtt);
  direct_ = direct;
}

// ---- what the handles ask for ----

asio::awaitable<room::Status> QuicConn::wait_open(Clock::time_point deadline) {
  // The inner coroutine works through a plain this, so held keeps the shared pointer with it while
  // it is suspended; the other waits are wrapped alike.
  return held(shared_from_this(), do_wait_open(deadline));
}

asio::awaitable<room::Status> QuicConn::do_wait_open(Clock::time_point deadline) {
  co_await wait_until(changed_, deadline, [&] { return phase_ != Phase::handshake; });
  if (phase_ == Phase::open) co_return room::Status::success();
  // Still in the handshake means the deadline passed. The attempt is ended here so that it does
  // not open later with nobody waiting.
  if (phase_ == Phase::handshake) {
    abandon("timed out: no answer to the handshake");
    co_return room::Status::failure("timed out: no answer from the peer");
  }
  const auto why = close_error();
  const std::string text = why ? why->text : "ended";
  // "handshake failed: no common ALPN identifier" is kept as it is, while "timed out: ..." becomes
  // "handshake failed: timed out: ...".
  co_return room::Status::failure(text.starts_with("handshake failed") ? text : "handshake failed: " + text);
}

asio::awaitable<room::Result<std::int64_t>> QuicConn::open_uni() { return held(shared_from_this(), do_open_uni()); }

asio::awaitable<room::Result<std::int64_t>> QuicConn::do_open_uni() {
  using R = room::Result<std::int64_t>;
  // changed_ signals every kind of event, so a wakeup proves nothing and all conditions are tested
  // again.
  for (;;) {
    if (phase_ != Phase::open) co_return R::failure("the connection has ended");
    if (sending_.size() >= kMaxSending) {
      co_await changed_.wait(Clock::time_point::max());  // a stream of ours closes as the peer takes it
      continue;
    }
    std::int64_t id = -1;
    const int rv = ngtcp2_conn_open_uni_stream(conn_.get(), &id, nullptr);
    if (rv == 0) {
      // The entry has nothing unsent yet, so flush passes it over and the peer learns of the
      // stream with the first write or finish.
      sending_[id].id = id;
      co_return R::of(id);
    }
    if (rv != NGTCP2_ERR_STREAM_ID_BLOCKED) co_return R::failure(std::string("open stream: ") + ngtcp2_strerror(rv));
    co_await changed_.wait(Clock::time_point::max());  // the peer grants more streams as it reads
  }
}

// Success means the bytes were queued, not that the peer has them.
room::Status QuicConn::write(std::int64_t stream, std::vector<std::uint8_t> bytes) {
  if (phase_ != Phase::open) return room::Status::failure("the connection has ended");
  auto it = sending_.find(stream);
  if (it == sending_.end() || it->second.stopped || it->second.fin)
    return room::Status::failure("the stream is closed");
  // An empty chunk would count as unsent data while giving ngtcp2 nothing to send. Pushing at the
  // end of a deque leaves the existing chunks where they are, as ngtcp2 needs for resending.
  if (!bytes.empty()) it->second.chunks.push_back(std::move(bytes));
  flush();
  return room::Status::success();
}

// Without this the far end cannot tell that the stream is complete. Data still queued goes out
// first, and later writes are refused.
room::Status QuicConn::finish(std::int64_t stream) {
  if (phase_ != Phase::open) return room::Status::failure("the connection has ended");
  auto it = sending_.find(stream);
  if (it == sending_.end() || it->second.stopped || it->second.fin)
    return room::Status::failure("the stream is closed");
  it->second.fin = true;
  flush();
  return room::Status::success();
}

asio::awaitable<room::Result<std::shared_ptr<RecvStreamState>>> QuicConn::accept_uni() {
  return held(shared_from_this(), do_accept_uni());
}

asio::awaitable<room::Result<std::shared_ptr<RecvStreamState>>> QuicConn::do_accept_uni() {
  using R = room::Result<std::shared_ptr<RecvStreamState>>;
  co_await wait_until(changed_, Clock::time_point::max(),
                      [&] { return !arrived_.empty() || phase_ == Phase::ended; });
  // Streams that arrived before the end are still handed out.
  if (arrived_.empty()) {
    const auto why = close_error();
    co_return R::failure(why ? why->text : "the connection has ended");
  }
  auto s = std::move(arrived_.front());
  arrived_.pop_front();
  co_return R::of(std::move(s));
}

asio::awaitable<room::Result<std::vector<std::uint8_t>>> QuicConn::read_to_end(std::shared_ptr<RecvStreamState> s,
                                                                                 std::size_t limit) {
  return held(shared_from_this(), do_read_to_end(std::move(s), limit));
}

// Collects the stream until its FIN and returns it whole or not at all: on a reset, an end or too
// many bytes, what was read so far is dropped.
asio::awaitable<room::Result<std::vector<std::uint8_t>>> QuicConn::do_read_to_end(
    std::shared_ptr<RecvStreamState> s, std::size_t limit) {
  using R = room::Result<std::vector<std::uint8_t>>;
  std::vector<std::uint8_t> out;
  for (;;) {
    if (!s->data.empty()) {
      const std::size_t taken = s->data.size();
      out.insert(out.end(), s->data.begin(), s->data.end());
      // Emptied before release can run, which would otherwise give back credit for the same bytes
      // a second time.
      s->data.clear();
      const bool live = phase_ != Phase::ended;
      // Exactly limit bytes pass. With a limit of 1000, reads of 600 and then 500 make 1100 and
      // fail. Only connection credit is returned then, as this stream should send no more.
      if (out.size() > limit) {
        if (live) {
          ngtcp2_conn_shutdown_stream_read(conn_.get(), s->id, kStopCode);
          ngtcp2_conn_extend_max_offset(conn_.get(), taken);
        }
        release(*s);
        if (live) flush();
        co_return R::failure("stream longer than " + std::to_string(limit) + " bytes");
      }
      // Credit goes back as the bytes are taken, so a long stream keeps flowing.
      if (live) {
        ngtcp2_conn_extend_max_stream_offset(conn_.get(), s->id, taken);
        ngtcp2_conn_extend_max_offset(conn_.get(), taken);
        flush();
      }
    }
    // A stream that arrived whole is whole, even if the connection has ended since.
    if (s->fin) {
      release(*s);
      // Sends the new stream credit at once, so a peer waiting to open a stream is not held up.
      if (phase_ != Phase::ended) flush();
      co_return R::of(std::move(out));
    }
    // Tested after data and fin, so bytes that came before the end are still taken and a complete
    // stream still succeeds.
    if (s->reset || phase_ == Phase::ended) {
      release(*s);
      co_return R::failure(s->reset ? "the stream was reset" : "the connection has ended");
    }
    co_await changed_.wait(Clock::time_point::max());
  }
}

// The flag makes a second call harmless; without it the peer would gain an extra stream each time.
// Nothing is written here, so the credit leaves with the next flush.
void QuicConn::release(RecvStreamState& s) {
  if (s.released) return;
  s.released = true;
  if (phase_ == Phase::ended) return;
  // Left unread: ask the peer to stop rather than let it stall on the window.
  if (!s.fin && !s.reset) ngtcp2_conn_shutdown_stream_read(conn_.get(), s.id, kStopCode);
  // Unread bytes still occupy the connection window. Ten streams dropped with 128 KiB each would
  // otherwise take 1280 of its 2048 KiB for good.
  if (!s.data.empty()) {
    ngtcp2_conn_extend_max_offset(conn_.get(), s.data.size());
    s.data.clear();
  }
  ngtcp2_conn_extend_max_streams_uni(conn_.get(), 1);
}

asio::awaitable<std::optional<room::CloseError>> QuicConn::wait_closed(Clock::time_point deadline) {
  return held(shared_from_this(), do_wait_closed(deadline));
}

// An empty result means the deadline passed with the connection still alive.
asio::awaitable<std::optional<room::CloseError>> QuicConn::do_wait_closed(Clock::time_point deadline) {
  co_await wait_until(changed_, deadline, [&] { return phase_ == Phase::ended; });
  co_return close_error();
}

std::optional<room::CloseError> QuicConn::close_error() const {
  std::lock_guard hold(snapshot_mutex_);
  return end_;
}

// Empty before the handshake completes and again after the end, so old figures are not reported
// for a dead connection.
std::optional<room::PathInfo> QuicConn::path() const {
  std::lock_guard hold(snapshot_mutex_);
  if (!snapshot_open_) return std::nullopt;
  return room::PathInfo{direct_, rtt_};
}

// Holds the default value until check_peer has accepted the peer's key.
room::EndpointId QuicConn::remote_id() const {
  std::lock_guard hold(snapshot_mutex_);
  return remote_id_;
}

}  // namespace skarvel::net
