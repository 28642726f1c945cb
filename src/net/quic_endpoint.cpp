/*
 * Runs a QUIC endpoint over a single UDP socket: it takes connections in, dials peers directly or
 * through relays, and shuts down in order. make() binds the socket and start() sets the loops
 * going; receive_loop then sorts datagrams into relay traffic, probes and QUIC packets, and an
 * Initial with an unknown connection id may become a server connection queued for accept().
 * Coroutines wait on changed_ with a condition over shared state, so code that alters such state
 * has to notify it. No locks are used, so work after make() belongs on strand_. Closing has two
 * stages: closing_ turns new work away, then shut_ stops the loops.
 */
#include "net/quic_endpoint.h"

#include <gnutls/crypto.h>
#include <ngtcp2/ngtcp2_crypto.h>

#include <algorithm>
#include <vector>

#include "net/held.h"
#include "net/local_addresses.h"
#include "net/text.h"
#include "relay/client.h"

namespace skarvel::net {

namespace {
// How long an ended connection lingers to repeat its close to a peer that
// missed it: a few of the peer's keep-alive rounds.
constexpr auto kLinger = std::chrono::seconds(3);
// How long closing the endpoint gives the closes to get out.
constexpr auto kDrain = std::chrono::milliseconds(100);
// How often relay renewals, probes and quiet checks run.
constexpr auto kTick = std::chrono::milliseconds(100);
// How often the local addresses are compared with the last look.
constexpr auto kNetworkLook = std::chrono::seconds(2);
// A guest gives each home relay this long to register it and answer a lookup.
constexpr auto kRelayTry = std::chrono::seconds(3);
// Gap between repeats of a lookup, since a datagram may be lost. With kRelayTry at 3 s, a relay
// that registers us at once is asked about six times before the next one gets its turn.
constexpr auto kLookupAgain = std::chrono::milliseconds(500);

// "host:port" or "[v6]:port".
bool split_host_port(const std::string& text, std::string& host, std::string& port) {
  // Searches from the right because an IPv6 host has colons of its own: "[::1]:443" splits into
  // "[::1]" and "443", and the brackets then come off to give "::1". A text ending in the colon
  // has no port and fails.
  const auto colon = text.rfind(':');
  if (colon == std::string::npos || colon + 1 >= text.size()) return false;
  host = text.substr(0, colon);
  port = text.substr(colon + 1);
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  // Checks for digits but not for range, so "host:99999" passes here.
  return !host.empty() && port.find_first_not_of("0123456789") == std::string::npos;
}
}  // namespace

// Members are built in the order the header declares them, not the order written here. settings_
// and socket_ have to stay declared before paths_, which is built from both.
EndpointCore::EndpointCore(asio::any_io_executor executor, EndpointSettings settings)
    : strand_(asio::make_strand(executor)),
      settings_(std::move(settings)),
      socket_(strand_),
      paths_(socket_, settings_.probing, settings_.path_times) {}

room::Result<std::shared_ptr<EndpointCore>> EndpointCore::make(asio::any_io_executor executor,
                                                               EndpointSettings settings) {
  using R = room::Result<std::shared_ptr<EndpointCore>>;
  // Checked before anything is opened, because a server connection is later given this list to
  // choose from.
  if (settings.options.alpns.empty()) return R::failure("no ALPN identifier given");
  auto identity = TlsIdentity::make(settings.options.secret);
  if (!identity.ok()) return R::failure(identity.error);
  // The constructor is private, so make_shared cannot reach it. The settings are moved away here;
  // from now on they are read through core->settings_.
  std::shared_ptr<EndpointCore> core(new EndpointCore(executor, std::move(settings)));
  core->identity_ = std::move(*identity.value);
  // Both secrets are drawn afresh for this endpoint, so a Retry token made by another endpoint or
  // an earlier run does not verify here.
  gnutls_rnd(GNUTLS_RND_RANDOM, core->reset_secret_.data(), core->reset_secret_.size());
  gnutls_rnd(GNUTLS_RND_RANDOM, core->token_secret_.data(), core->token_secret_.size());

  const auto& at = core->settings_.bind_address;
  asio::error_code ec;
  // Each step runs only if the ones before it succeeded, so ec still holds the first error when it
  // is reported below.
  core->socket_.open(at.protocol(), ec);
  if (!ec) core->socket_.bind(at, ec);
  // Sends never wait: a full buffer drops the datagram, and QUIC recovers.
  if (!ec) core->socket_.non_blocking(true, ec);
  // Asks the socket rather than copying the bind address: after binding to port 0 this holds the
  // port the system picked.
  if (!ec) core->local_ = core->socket_.local_endpoint(ec);
  if (ec) {
    return R::failure("cannot bind UDP " + at.address().to_string() + ":" + std::to_string(at.port()) + ": " +
                      ec.message());
  }
  core->paths_.set_identity(core->id(), core->settings_.options.secret, core->settings_.instance_seed);
  return R::of(std::move(core));
}

// Needs a shared_ptr to the endpoint to exist already, because both loops take shared_from_this().
// With no relays the relay loop is not started at all, so relays_ready_ is set here in its place.
void EndpointCore::start() {
  asio::co_spawn(strand_, held(shared_from_this(), receive_loop()), asio::detached);
  if (settings_.relays.empty()) {
    relays_ready_ = true;
    return;
  }
  asio::co_spawn(strand_, held(shared_from_this(), relay_loop()), asio::detached);
}

asio::awaitable<bool> EndpointCore::wait_reachable(Clock::time_point deadline) {
  return held(shared_from_this(), do_wait_reachable(deadline));
}

asio::awaitable<bool> EndpointCore::do_wait_reachable(Clock::time_point deadline) {
  if (settings_.relays.empty()) co_return !closing_;
  // Being refused everywhere also ends the wait, so the caller learns of it without sitting out
  // the deadline. The return value then tells that case from a real registration.
  const bool done = co_await wait_until(changed_, deadline, [&] {
    return closing_ || paths_.any_registered() || paths_.refused_everywhere();
  });
  co_return done && !closing_ && paths_.any_registered();
}

asio::awaitable<void> EndpointCore::relay_loop() {
  Udp::resolver resolver(strand_);
  // Home relays come from the whole list, resolved or not, so that every
  // endpoint picks the same ones whatever its own lookups gave.
  const auto home = relay::home_relays(id(), settings_.relays);
  std::vector<std::string> unresolved = settings_.relays;
  // The coroutine uses the lambda's captures after it suspends, so the lambda has to outlive the
  // call. It is a named local of relay_loop for that reason and is awaited in place.
  auto resolve = [&]() -> asio::awaitable<void> {
    std::vector<std::string> still;
    for (const auto& name : unresolved) {
      std::string host, port;
      if (!split_host_port(name, host, port)) continue;  // never resolves
      auto [ec, results] = co_await resolver.async_resolve(local_.protocol(), host, port,
                                                           Udp::resolver::numeric_service,
                                                           asio::experimental::as_tuple(asio::use_awaitable));
      // The endpoint may have shut while the lookup was pending, so shut_ is looked at again
      // before paths_ is touched.
      if (shut_) co_return;
      bool added = false;
      // Takes the first result of the socket's own IP version and ignores the rest, so a relay
      // name stands for one address.
      for (const auto& r : results) {
        if (ec || r.endpoint().protocol() != local_.protocol()) continue;
        paths_.add_relay(name, r.endpoint());
        added = true;
        break;
      }
      if (!added) {
        // Kept for the next look at the network, about two seconds later. The names left over
        // replace the old list once the pass is through.
        still.push_back(name);
        continue;
      }
      // A host registers at both of its home relays; guests try them in order.
      if (settings_.options.accepts && std::find(home.begin(), home.end(), name) != home.end())
        paths_.use_relay(*paths_.relay_named(name), Clock::now());
    }
    unresolved = std::move(still);
  };

  // The local addresses go in before resolve(), which may already start registering a host at its
  // home relays.
  paths_.set_locals(local_addresses(local_), Clock::now());
  co_await resolve();
  if (shut_) co_return;
  // Means that one pass over the list is done, not that each name resolved. find_by_relay waits
  // for this and skips relays still without an address.
  relays_ready_ = true;
  changed_.notify();

  asio::steady_timer timer(strand_);
  auto looked = Clock::now();
  while (!shut_) {
    timer.expires_after(kTick);
    // Nothing cancels this timer on close, so the loop notices shut_ at its next wake, up to kTick
    // later.
    co_await timer.async_wait(asio::experimental::as_tuple(asio::use_awaitable));
    if (shut_) break;
    auto now = Clock::now();
    if (now - looked >= kNetworkLook) {
      looked = now;
      // Re-registers and searches again when they changed.
      paths_.set_locals(local_addresses(local_), now);
      // A name that did not resolve (no network yet) is tried again.
      if (!unresolved.empty()) {
        co_await resolve();
        if (shut_) break;
        changed_.notify();
        // The lookups may have taken seconds, and tick() below should see the present time rather
        // than the one from before them.
        now = Clock::now();
      }
    }
    // tick() can change the registration state without a datagram arriving, so the state is
    // compared around it and waiters are woken on a change.
    const bool was = paths_.any_registered();
    paths_.tick(now);
    if (was != paths_.any_registered()) changed_.notify();
  }
}

// Tries the peer's home relays in turn: register there, ask for the peer, and attach a relayed
// path at the first one that holds it. On success the caller owns that path and has to detach it
// if no connection comes of it.
asio::awaitable<std::optional<VirtualAddress>> EndpointCore::find_by_relay(const room::EndpointId& peer,
                                                                            Clock::time_point deadline) {
  co_await wait_until(changed_, deadline, [&] { return relays_ready_ || closing_; });
  for (const auto& name : relay::home_relays(peer, settings_.relays)) {
    if (closing_) co_return std::nullopt;
    const auto i = paths_.relay_named(name);
    if (!i) continue;
    paths_.use_relay(*i, Clock::now());
    // A slow relay cannot use up the whole deadline unless that is short. With 4 s left, a silent
    // first relay takes 3 s and the second gets the remaining 1 s.
    const auto until = std::min(deadline, Clock::now() + kRelayTry);
    // Forwards are taken only from registered senders, so register first.
    if (!co_await wait_until(changed_, until, [&] { return closing_ || paths_.registered(*i); })) continue;
    // Drops an answer left from an earlier dial; otherwise the wait below would be met at once by
    // old news.
    paths_.forget_found(*i, peer);
    while (!closing_ && Clock::now() < until) {
      paths_.lookup(*i, peer);
      const auto again = std::min(until, Clock::now() + kLookupAgain);
      // An answer that the relay does not hold the peer ends the repeats too. The check of held
      // below then moves on to the next relay.
      if (co_await wait_until(changed_, again, [&] { return closing_ || paths_.found(*i, peer).has_value(); }))
        break;
    }
    const auto found = paths_.found(*i, peer);
    if (closing_ || !found || !found->held) continue;
    const VirtualAddress path = paths_.attach_relayed(peer, *i);
    // The addresses the relay gave become candidates for a direct path, while the connection can
    // start over the relay.
    paths_.set_candidates(path, *found, Clock::now());
    co_return path;
  }
  co_return std::nullopt;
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
    // Closing the socket in do_close aborts the pending receive, and that is how this loop
    // normally ends.
    if (shut_ || ec == asio::error::operation_aborted || ec == asio::error::bad_descriptor) break;
    if (ec) {
      // ICMP errors surface here on some systems; they say nothing we act on.
      if (++errors > 1000) break;
      continue;
    }
    // Counts errors in a row only: a thousand are passed over, the next one ends the loop, and a
    // good datagram starts the count again.
    errors = 0;
    on_datagram(from, buf.data(), n);
  }
}

// The order of the tests matters. A relay is known by its address, so its datagrams are unwrapped
// first; probes are told by their content; what remains is treated as QUIC.
void EndpointCore::on_datagram(const Udp::endpoint& from, const std::uint8_t* data, std::size_t size) {
  if (size == 0) return;  // ngtcp2 expects at least the first byte
  if (auto relay = paths_.relay_at(from)) {
    on_relay_datagram(*relay, data, size);
    return;
  }
  if (looks_like_probe({data, size})) {
    paths_.on_probe(from, {data, size}, Clock::now());
    return;
  }
  ngtcp2_version_cid vc{};
  // Anything that does not parse as a QUIC v1 header is dropped here.
  if (ngtcp2_pkt_decode_version_cid(&vc, data, size, kCidLength) != 0) return;
  // The id is raw bytes and may contain zeros, so the string is built with an explicit length.
  const std::string key(reinterpret_cast<const char*>(vc.dcid), vc.dcidlen);
  if (auto it = by_cid_.find(key); it != by_cid_.end()) {
    // A copy of the pointer, so the connection outlives on_packet even if its routes are removed
    // during the call.
    auto conn = it->second;
    // Peers stay on their paths; a packet from elsewhere is not theirs.
    if (!paths_.from_peer(conn->peer(), from)) return;
    paths_.heard(conn->peer(), from, Clock::now());
    conn->on_packet(data, size);
    return;
  }
  // No connection has this id. accept_new drops whatever ngtcp2 does not take as the start of a
  // connection.
  accept_new(from, data, size);
}

void EndpointCore::on_relay_datagram(std::size_t relay, const std::uint8_t* data, std::size_t size) {
  using Kind = relay::Client::Event::Kind;
  const auto e = paths_.on_relay(relay, {data, size}, Clock::now());
  switch (e.kind) {
    case Kind::delivered:
      on_relayed(relay, e.from, e.payload.data(), e.payload.size());
      return;
    case Kind::registered:
    case Kind::found:
    case Kind::refused:
      // The event itself is not passed on. Waiters in do_wait_reachable and find_by_relay read the
      // new state from paths_ when they wake.
      changed_.notify();
      return;
    case Kind::none:
      return;
  }
}

void EndpointCore::on_relayed(std::size_t relay, const room::EndpointId& from, const std::uint8_t* data,
                              std::size_t size) {
  if (size == 0) return;
  ngtcp2_version_cid vc{};
  if (ngtcp2_pkt_decode_version_cid(&vc, data, size, kCidLength) != 0) return;
  const std::string key(reinterpret_cast<const char*>(vc.dcid), vc.dcidlen);
  if (auto it = by_cid_.find(key); it != by_cid_.end()) {
    auto conn = it->second;
    // The relay names the registered sender, so the id is the peer's own.
    if (!paths_.from_peer(conn->peer(), relay, from)) return;
    paths_.heard_relayed(conn->peer(), relay);
    conn->on_packet(data, size);
    return;
  }
  // A packet that the relay says comes from our own id is dropped too, so the endpoint does not
  // connect to itself.
  if (!settings_.options.accepts || closing_ || conns_.size() >= kMaxConnections || from == id()) return;
  ngtcp2_pkt_hd hd{};
  if (ngtcp2_accept(&hd, data, size) != 0) return;
  // No Retry through a relay: the relay proved the sender's address when it
  // registered. Ids cost nothing to make, though, so handshakes through the
  // relays count together as one address's.
  if (hd.token.len > 0 || relayed_handshakes() >= kMaxPerAddress) return;
  // Attached only after the checks above, so a refused packet leaves no path behind. start_server
  // detaches it if the connection cannot be made.
  const VirtualAddress peer = paths_.attach_relayed(from, relay);
  start_server(peer, hd, nullptr, data, size);
  // Its registered addresses, to search for a direct path.
  paths_.lookup(relay, from);
}

void EndpointCore::accept_new(const Udp::endpoint& from, const std::uint8_t* data, std::size_t size) {
  if (!settings_.options.accepts || closing_ || conns_.size() >= kMaxConnections) return;
  // Ended connections that still linger count here as well, because they stay in conns_ until
  // retire().
  if (connections_from(from.address()) >= kMaxPerAddress) return;
  ngtcp2_pkt_hd hd{};
  if (ngtcp2_accept(&hd, data, size) != 0) return;
  // Many handshakes at once look like Initials from forged addresses: then a
  // client must first prove its address by returning a Retry token.
  ngtcp2_cid original{};
  bool retried = false;
  // Only a token with the Retry mark is verified. A token of another kind is treated as if the
  // client had sent none.
  if (hd.token.len > 0 && hd.token.base[0] == NGTCP2_CRYPTO_TOKEN_MAGIC_RETRY) {
    // The same clock and unit as in send_retry, because the token's age is worked out from the
    // two. With a life of 10 s, a token made at 100 s no longer passes at 111 s.
    const auto ts = static_cast<ngtcp2_tstamp>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count());
    const auto life = std::chrono::duration_cast<std::chrono::nanoseconds>(kRetryTokenLife).count();
    if (ngtcp2_crypto_verify_retry_token(&original, hd.token.base, hd.token.len, token_secret_.data(),
                                         token_secret_.size(), hd.version,
                                         reinterpret_cast<const ngtcp2_sockaddr*>(from.data()),
                                         static_cast<ngtcp2_socklen>(from.size()), &hd.dcid,
                                         static_cast<ngtcp2_duration>(life), ts) != 0)
      return;
    // A client that returned a good token goes on even while the handshake count is still above
    // the limit; otherwise it would be sent round again.
    retried = true;
  } else if (handshakes() >= settings_.retry_above) {
    // With retry_above at 4, four clients can be in mid-handshake and a fifth without a token gets
    // a Retry.
    send_retry(from, hd);
    return;
  }
  start_server(paths_.attach(from), hd, retried ? &original : nullptr, data, size);
}

// The shared end of accept_new and on_relayed. It takes over the path they attached, and original
// is set only after a Retry, when it carries the client's first destination id.
void EndpointCore::start_server(VirtualAddress peer, const ngtcp2_pkt_hd& hd, const ngtcp2_cid* original,
                                const std::uint8_t* data, std::size_t size) {
  QuicConn::Setup setup{shared_from_this(), peer, next_serial_++, settings_.options.alpns, std::nullopt,
                        settings_.times, settings_.stream_credit};
  auto made = QuicConn::server(std::move(setup), hd, original);
  if (!made.ok()) {
    paths_.detach(peer);
    return;
  }
  auto conn = std::move(*made.value);
  // Entered in conns_ before the first packet is handled, because retire() ignores a connection
  // that is not there. It is queued for accept() with its handshake still to do, so the taker has
  // to wait for it to open.
  conns_[conn->serial()] = conn;
  arrived_.push_back(conn);
  changed_.notify();
  conn->on_packet(data, size);
}

void EndpointCore::send_retry(const Udp::endpoint& from, const ngtcp2_pkt_hd& hd) {
  // The client addresses its next Initial to this id. The token is bound to it, which is why
  // accept_new verifies the token against hd.dcid.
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
  // The error is ignored: a Retry that is not sent is like one lost on the way, and the client
  // repeats its Initial.
  socket_.send_to(asio::buffer(packet.data(), static_cast<std::size_t>(n)), from, 0, ec);
}

// Each comparison adds 0 or 1. With one connection open, two in handshake and one ended, the
// result is 2.
std::size_t EndpointCore::handshakes() const {
  std::size_t n = 0;
  for (const auto& [serial, conn] : conns_) n += !conn->open() && !conn->ended();
  return n;
}

std::size_t EndpointCore::relayed_handshakes() const {
  std::size_t n = 0;
  // A peer counts as relayed when paths_ has no address for it.
  for (const auto& [serial, conn] : conns_) n += !conn->open() && !conn->ended() && !paths_.address_of(conn->peer());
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

// Once closing_ is set the answer is null, even if connections are still queued. One that ended
// while waiting may be handed out, since it leaves the queue only at retire().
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
  // The first 12 hex digits of the id, enough to tell peers apart in error messages.
  const std::string who = hex_id(peer).substr(0, 12);
  if (closing_) co_return R::failure("the endpoint is closed");
  const auto& offered = settings_.options.alpns;
  if (std::find(offered.begin(), offered.end(), alpn) == offered.end())
    co_return R::failure("ALPN " + alpn + " is not one this endpoint offers");
  if (conns_.size() >= kMaxConnections) co_return R::failure("too many connections");
  // The address book comes first; relays are asked only about a peer it does not list.
  auto address = settings_.addresses ? settings_.addresses->find(peer) : std::nullopt;
  std::optional<VirtualAddress> found;
  if (address) {
    if (address->protocol() != local_.protocol())
      co_return R::failure("address of " + who + " is of another IP version than this endpoint");
    found = paths_.attach(*address);
  } else if (!settings_.relays.empty()) {
    found = co_await find_by_relay(peer, deadline);
    if (!found) co_return R::failure(closing_ ? "the endpoint is closed" : "no relay knows " + who);
  } else {
    co_return R::failure("no address known for " + who);
  }
  const VirtualAddress path = *found;
  // Offers just the one protocol asked for and names the peer expected, which start_server leaves
  // empty.
  QuicConn::Setup setup{shared_from_this(), path, next_serial_++, {alpn}, peer, settings_.times, settings_.stream_credit};
  auto made = QuicConn::client(std::move(setup));
  if (!made.ok()) {
    paths_.detach(path);
    co_return R::failure(made.error);
  }
  auto conn = std::move(*made.value);
  conns_[conn->serial()] = conn;
  // Sends the first handshake packet; without it there would be nothing for the peer to answer.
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
  // Set before the connections are closed, so no new one is accepted or dialled while the closes
  // go out.
  closing_ = true;
  bool told = false;
  // Walks a copy, so a change to conns_ during a close cannot upset the loop. If no connection was
  // still live, the drain below is skipped.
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
  // Set before the socket is closed, so the loops find it when they wake. From here on
  // retire_later retires at once.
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
  // The handler holds the timer itself, which would otherwise be destroyed and cancelled on
  // return. It also holds the endpoint for up to kLinger.
  auto timer = std::make_shared<asio::steady_timer>(strand_, kLinger);
  timer->async_wait([self = shared_from_this(), conn = std::move(conn), timer](const asio::error_code&) {
    self->retire(conn);
  });
}

void EndpointCore::retire(const std::shared_ptr<QuicConn>& conn) {
  // Makes a second call harmless, as when a linger timer fires after do_close has retired the
  // connection. The argument must not refer to the pointer inside conns_, which this erases;
  // do_close passes one from its copy.
  if (conns_.erase(conn->serial()) == 0) return;
  conn->abandon("the endpoint is closed");
  for (const auto& cid : conn->cids()) by_cid_.erase(cid);
  paths_.detach(conn->peer());
  std::erase(arrived_, conn);
}

}  // namespace skarvel::net
