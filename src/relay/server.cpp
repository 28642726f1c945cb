/*
 * Runs the relay rules over one UDP socket inside an asio io_context. Constructing a Server opens
 * and binds the socket, then starts two chains, one receiving and one ticking, whose handlers each
 * start the next round. A datagram goes from in_ through to_address into the relay, and any answer
 * leaves through to_endpoint before the next receive begins. Both chains capture the Server
 * itself, so it must outlive their last handlers, which run after stop().
 */
#include "relay/server.h"

#include <sys/random.h>

#include <cerrno>
#include <charconv>
#include <stdexcept>

namespace skarvel::relay {
namespace {

// getrandom may return fewer bytes than asked or be interrupted by a signal, so the loop continues
// from `got` until all 32 are filled. Any other error throws, and so no Server is built.
Relay::Secret fresh_secret() {
  Relay::Secret s{};
  std::size_t got = 0;
  while (got < s.size()) {
    const ssize_t n = getrandom(s.data() + got, s.size() - got, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("no random numbers from the system");
    }
    got += static_cast<std::size_t>(n);
  }
  return s;
}

}  // namespace

// For "[::1]:5" the bracket closes at index 4, so the host is "::1" and the port starts at index
// 6.
std::optional<Udp::endpoint> parse_listen(std::string_view text) {
  std::string_view host, port;
  if (!text.empty() && text.front() == '[') {
    const auto close = text.find(']');
    if (close == std::string_view::npos || close + 1 >= text.size() || text[close + 1] != ':') return std::nullopt;
    host = text.substr(1, close - 1);
    port = text.substr(close + 2);
  } else {
    const auto colon = text.rfind(':');
    // A second colon means an IPv6 address without brackets, where host and port cannot be told
    // apart.
    if (colon == std::string_view::npos || text.find(':') != colon) return std::nullopt;
    host = text.substr(0, colon);
    port = text.substr(colon + 1);
  }
  unsigned value = 0;
  const auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), value);
  // The whole port text must be digits: "5x" stops early and 65536 is over the range. Port 0
  // passes, and the system then picks one that local() reports.
  if (port.empty() || ec != std::errc{} || end != port.data() + port.size() || value > 65535) return std::nullopt;
  asio::error_code bad;
  const auto ip = asio::ip::make_address(std::string(host), bad);
  if (bad) return std::nullopt;
  return Udp::endpoint(ip, static_cast<std::uint16_t>(value));
}

Address to_address(const Udp::endpoint& e) {
  Address a;
  a.port = e.port();
  auto ip = e.address();
  // A dual-stack socket hands IPv4 peers over as mapped addresses: one peer, one form.
  if (ip.is_v6() && ip.to_v6().is_v4_mapped()) ip = asio::ip::make_address_v4(asio::ip::v4_mapped, ip.to_v6());
  if (ip.is_v4()) {
    const auto b = ip.to_v4().to_bytes();
    a.family = 4;
    std::copy(b.begin(), b.end(), a.ip.begin());
  } else {
    const auto b = ip.to_v6().to_bytes();
    a.family = 6;
    std::copy(b.begin(), b.end(), a.ip.begin());
  }
  return a;
}

Udp::endpoint to_endpoint(const Address& a, bool v6_socket) {
  if (a.family == 4) {
    asio::ip::address_v4::bytes_type b;
    std::copy(a.ip.begin(), a.ip.begin() + 4, b.begin());
    const asio::ip::address_v4 v4(b);
    if (v6_socket) return {asio::ip::make_address_v6(asio::ip::v4_mapped, v4), a.port};
    return {v4, a.port};
  }
  asio::ip::address_v6::bytes_type b;
  std::copy(a.ip.begin(), a.ip.end(), b.begin());
  return {asio::ip::address_v6(b), a.port};
}

Server::Server(asio::io_context& io, const Udp::endpoint& listen, const Limits& limits, Relay::Log log)
    : relay_(fresh_secret(), limits, std::move(log)), socket_(io), timer_(io), v6_(listen.address().is_v6()) {
  socket_.open(listen.protocol());
  // Lets one IPv6 socket serve IPv4 peers too; it has to be set before bind.
  if (v6_) socket_.set_option(asio::ip::v6_only(false));
  socket_.bind(listen);
  // A full send buffer drops the datagram, as the network would; the relay never waits on one peer.
  socket_.non_blocking(true);
  receive();
  tick();
}

void Server::stop() {
  asio::error_code ignored;
  socket_.close(ignored);
  timer_.cancel();
}

void Server::receive() {
  socket_.async_receive_from(asio::buffer(in_), from_, [this](const asio::error_code& ec, std::size_t n) {
    // A receive that had completed before stop() closed the socket arrives without an error, so
    // the open check is what ends the chain then.
    if (ec == asio::error::operation_aborted || !socket_.is_open()) return;
    // A datagram longer than any of ours fills the buffer and is refused by its length.
    if (!ec) {
      const Address from = to_address(from_);
      // The answer's bytes are valid only until the next relay call, so they are sent here at
      // once.
      if (auto out = relay_.handle(from, std::span<const std::uint8_t>(in_.data(), n), Clock::now())) {
        asio::error_code ignored;
        socket_.send_to(asio::buffer(out->bytes.data(), out->bytes.size()), to_endpoint(out->to, v6_), 0, ignored);
      }
    }
    receive();
  });
}

void Server::tick() {
  timer_.expires_after(1s);
  timer_.async_wait([this](const asio::error_code& ec) {
    if (ec) return;
    relay_.sweep(Clock::now());
    tick();
  });
}

}  // namespace skarvel::relay
