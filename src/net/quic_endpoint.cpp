#include "net/quic_endpoint.h"

#include <gnutls/crypto.h>
#include <ngtcp2/ngtcp2_crypto.h>

#include <algorithm>
#include <vector>

#include "net/held.h"
#include "net/text.h"

namespace skarvel::net {

namespace {
// How long an ended connection lingers to repeat its close to a peer that
// missed it: a few of the peer's keep-alive rounds.
constexpr auto kLinger = std::chrono::seconds(3);
// How long closing the endpoint gives the closes to get out.
constexpr auto kDrain = std::chrono::milliseconds(100);
}  // namespace

EndpointCore::EndpointCore(asio::any_io_executor executor, EndpointSettings settings)
    : strand_(asio::make_strand(executor)),
      settings_(std::move(settings)),
      socket_(strand_),
      paths_(socket_) {}

room::Result<std::shared_ptr<EndpointCore>> EndpointCore::make(asio::any_io_executor executor,
                                                               EndpointSettings settings) {
  using R = room::Result<std::shared_ptr<EndpointCore>>;
  if (settings.options.alpns.empty()) return R::failure("no ALPN identifier given");
  auto identity = TlsIdentity::make(settings.options.secret);
  if (!identity.ok()) return R::failure(identity.error);
  std::shared_ptr<EndpointCore> core(new EndpointCore(executor, std::move(settings)));
  core->identity_ = std::move(*identity.value);
  gnutls_rnd(GNUTLS_RND_RANDOM, core->reset_secret_.data(), core->reset_secret_.size());
  gnutls_rnd(GNUTLS_RND_RANDOM, core->token_secret_.data(), core->token_secret_.size());

  const auto& at = core->settings_.bind_address;
  asio::error_code ec;
  core->socket_.open(at.protocol(), ec);
  if (!ec) core->socket_.bind(at, ec);
  // Sends never wait: a full buffer drops the datagram, and QUIC recovers.
  if (!ec) core->socket_.non_blocking(true, ec);
  if (!ec) core->local_ = core->socket_.local_endpoint(ec);
  if (ec) {
    return R::failure("cannot bind UDP " + at.address().to_string() + ":" + std::to_string(at.port()) + ": " +
                      ec.message());
  }
  return R::of(std::move(core));
}

void EndpointCore::start() {
  asio::co_spawn(strand_, held(shared_from_this(), receive_loop()), asio::detached);
}

asio::awaitable<std::shared_ptr<QuicConn>> EndpointCore::accept() {
  return held(shared_from_this(), do_accept());
}

asio::awaitable<room::Result<std::shared_ptr<QuicConn>>> EndpointCore::connect(room::EndpointId peer,
                                                                               std::string alpn,
                                                                               Clock::time_point deadline) {
  return held(shared_from_this(), do_connect(peer, std::move(alpn), deadline));
}

asio::awaitable<void> EndpointCore::close() {
  return held(shared_from_this(), do_close());
}

asio::awaitable<void> EndpointCore::receive_loop() {
  // The largest UDP payload there is; anything a socket can hand us fits.
  std::vector<std::uint8_t> buf(65536);
  Udp::endpoint from;
  int errors = 0;
  while (!shut_) {
    auto [ec, n] = co_await socket_.async_receive_from(asio::buffer(buf), from,
                                                       asio::experimental::as_tuple(asio::use_awaitable));
    if (shut_ || ec == asio::error::operation_aborted || ec == asio::error::bad_descriptor) break;
    if (ec) {
      // ICMP errors surface here on some systems; they say nothing we act on.
      if (++errors > 1000) break;
      continue;
    }
    errors = 0;
    on_datagram(from, buf.data(), n);
  }
}

void EndpointCore::on_datagram(const Udp::endpoint& from, const std::uint8_t* data, std::size_t size) {
  if (size == 0) return;  // ngtcp2 expects at least the first byte
  ngtcp2_version_cid vc{};
  // Anything that does not parse as a QUIC v1 header is dropped here.
  if (ngtcp2_pkt_decode_version_cid(&vc, data, size, kCidLength) != 0) return;
  const std::string key(reinterpret_cast<const char*>(vc.dcid), vc.dcidlen);
  if (auto it = by_cid_.find(key); it != by_cid_.end()) {
    auto conn = it->second;
    // Peers stay on their path; a packet from elsewhere is not theirs.
    auto from_path = paths_.find(from);
    if (!from_path || from_path->index != conn->peer().index) return;
    conn->on_packet(data, size);
    return;
  }
  accept_new(from, data, size);
}

void EndpointCore::accept_new(const Udp::endpoint& from, const std::uint8_t* data, std::size_t size) {
  if (!settings_.options.accepts || closing_ || conns_.size() >= kMaxConnections) return;
  if (connections_from(from.address()) >= kMaxPerAddress) return;
  ngtcp2_pkt_hd hd{};
  if (ngtcp2_accept(&hd, data, size) != 0) return;
  // Many handshakes at once look like Initials from forged addresses: then a
  // client must first prove its address by returning a Retry token.
  ngtcp2_cid original{};
  bool retried = false;
  if (hd.token.len > 0 && hd.token.base[0] == NGTCP2_CRYPTO_TOKEN_MAGIC_RETRY) {
    const auto ts = static_cast<ngtcp2_tstamp>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count());
    const auto life = std::chrono::duration_cast<std::chrono::nanoseconds>(kRetryTokenLife).count();
    if (ngtcp2_crypto_verify_retry_token(&original, hd.token.base, hd.token.len, token_secret_.data(),
                                         token_secret_.size(), hd.version,
                                         reinterpret_cast<const ngtcp2_sockaddr*>(from.data()),
                                         static_cast<ngtcp2_socklen>(from.size()), &hd.dcid,
                                         static_cast<ngtcp2_duration>(life), ts) != 0)
      return;
    retried = true;
  } else if (handshakes() >= settings_.retry_above) {
    send_retry(from, hd);
    return;
  }
  const VirtualAddress peer = paths_.attach(from);
  QuicConn::Setup setup{shared_from_this(), peer, next_serial_++, settings_.options.alpns, std::nullopt,
                        settings_.times, settings_.stream_credit};
  auto made = QuicConn::server(std::move(setup), hd, retried ? &original : nullptr);
  if (!made.ok()) {
    paths_.detach(peer);
    return;
  }
  auto conn = std::move(*made.value);
  conns_[conn->serial()] = conn;
  arrived_.push_back(conn);
  changed_.notify();
  conn->on_packet(data, size);
}

void EndpointCore::send_retry(const Udp::endpoint& from, const ngtcp2_pkt_hd& hd) {
  ngtcp2_cid scid{};
  scid.datalen = kCidLength;
  gnutls_rnd(GNUTLS_RND_NONCE, scid.data, scid.datalen);
  const auto ts = static_cast<ngtcp2_tstamp>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count());
  std::array<std::uint8_t, NGTCP2_CRYPTO_MAX_RETRY_TOKENLEN> token;
  const ngtcp2_ssize token_size = ngtcp2_crypto_generate_retry_token(
      token.data(), token_secret_.data(), token_secret_.size(), hd.version,
      reinterpret_cast<const ngtcp2_sockaddr*>(from.data()), static_cast<ngtcp2_socklen>(from.size()), &scid,
      &hd.dcid, ts);
  if (token_size < 0) return;
  std::array<std::uint8_t, NGTCP2_MAX_UDP_PAYLOAD_SIZE> packet;
  const ngtcp2_ssize n = ngtcp2_crypto_write_retry(packet.data(), packet.size(), hd.version, &hd.scid, &scid,
                                                   &hd.dcid, token.data(), static_cast<std::size_t>(token_size));
  if (n <= 0) return;
  // No state is kept for the sender, and a Retry is smaller than the Initial it answers.
  asio::error_code ec;
  socket_.send_to(asio::buffer(packet.data(), static_cast<std::size_t>(n)), from, 0, ec);
}

std::size_t EndpointCore::handshakes() const {
  std::size_t n = 0;
  for (const auto& [serial, conn] : conns_) n += !conn->open() && !conn->ended();
  return n;
}

std::size_t EndpointCore::connections_from(const asio::ip::address& address) const {
  std::size_t n = 0;
  for (const auto& [serial, conn] : conns_) {
    auto at = paths_.address_of(conn->peer());
    n += at && at->address() == address;
  }
  return n;
}

asio::awaitable<std::shared_ptr<QuicConn>> EndpointCore::do_accept() {
  co_await wait_until(changed_, Clock::time_point::max(), [&] { return !arrived_.empty() || closing_; });
  if (closing_) co_return nullptr;
  auto conn = std::move(arrived_.front());
  arrived_.pop_front();
  co_return conn;
}

asio::awaitable<room::Result<std::shared_ptr<QuicConn>>> EndpointCore::do_connect(room::EndpointId peer,
                                                                                  std::string alpn,
                                                                                  Clock::time_point deadline) {
  using R = room::Result<std::shared_ptr<QuicConn>>;
  const std::string who = hex_id(peer).substr(0, 12);
  if (closing_) co_return R::failure("the endpoint is closed");
  const auto& offered = settings_.options.alpns;
  if (std::find(offered.begin(), offered.end(), alpn) == offered.end())
    co_return R::failure("ALPN " + alpn + " is not one this endpoint offers");
  auto address = settings_.addresses ? settings_.addresses->find(peer) : std::nullopt;
  if (!address) co_return R::failure("no address known for " + who);
  if (address->protocol() != local_.protocol())
    co_return R::failure("address of " + who + " is of another IP version than this endpoint");
  if (conns_.size() >= kMaxConnections) co_return R::failure("too many connections");

  const VirtualAddress path = paths_.attach(*address);
  QuicConn::Setup setup{shared_from_this(), path, next_serial_++, {alpn}, peer, settings_.times, settings_.stream_credit};
  auto made = QuicConn::client(std::move(setup));
  if (!made.ok()) {
    paths_.detach(path);
    co_return R::failure(made.error);
  }
  auto conn = std::move(*made.value);
  conns_[conn->serial()] = conn;
  conn->flush();
  auto opened = co_await conn->wait_open(deadline);
  if (!opened.ok()) co_return R::failure(opened.error + " (dialling " + who + ")");
  co_return R::of(std::move(conn));
}

asio::awaitable<void> EndpointCore::do_close() {
  if (closing_) {
    // Someone else is closing; wait for them to finish.
    co_await wait_until(changed_, Clock::now() + 2 * kDrain, [&] { return shut_; });
    co_return;
  }
  closing_ = true;
  bool told = false;
  for (auto& [serial, conn] : std::map(conns_)) {
    if (!conn->ended()) told = true;
    conn->close(0, "");
  }
  changed_.notify();
  if (told) {
    // Keep answering for a moment so closes that crossed a packet are repeated.
    asio::steady_timer wait(strand_, kDrain);
    co_await wait.async_wait(asio::experimental::as_tuple(asio::use_awaitable));
  }
  for (auto& [serial, conn] : std::map(conns_)) retire(conn);
  shut_ = true;
  asio::error_code ec;
  socket_.close(ec);
  changed_.notify();
}

void EndpointCore::route(const std::string& cid, const std::shared_ptr<QuicConn>& conn) { by_cid_[cid] = conn; }

void EndpointCore::unroute(const std::string& cid) { by_cid_.erase(cid); }

void EndpointCore::retire_later(std::shared_ptr<QuicConn> conn) {
  if (shut_) {
    retire(conn);
    return;
  }
  auto timer = std::make_shared<asio::steady_timer>(strand_, kLinger);
  timer->async_wait([self = shared_from_this(), conn = std::move(conn), timer](const asio::error_code&) {
    self->retire(conn);
  });
}

void EndpointCore::retire(const std::shared_ptr<QuicConn>& conn) {
  if (conns_.erase(conn->serial()) == 0) return;
  conn->abandon("the endpoint is closed");
  for (const auto& cid : conn->cids()) by_cid_.erase(cid);
  paths_.detach(conn->peer());
  std::erase(arrived_, conn);
}

}  // namespace skarvel::net
