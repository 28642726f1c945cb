#pragma once
// The relay on a UDP socket: one thread, one socket, a sweep once a second,
// and a clean stop on SIGTERM or SIGINT.
#include <asio.hpp>

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "relay/relay.h"

namespace skarvel::relay {

using Udp = asio::ip::udp;

// "1.2.3.4:5", "[::1]:5"; nothing for anything else.
std::optional<Udp::endpoint> parse_listen(std::string_view text);

Address to_address(const Udp::endpoint& e);
Udp::endpoint to_endpoint(const Address& a, bool v6_socket);

class Server {
 public:
  Server(asio::io_context& io, const Udp::endpoint& listen, const Limits& limits, Relay::Log log);
  Udp::endpoint local() const { return socket_.local_endpoint(); }
  void stop();

 private:
  void receive();
  void tick();

  Relay relay_;
  Udp::socket socket_;
  asio::steady_timer timer_;
  bool v6_;
  Udp::endpoint from_;
  std::array<std::uint8_t, kMaxDatagram + 1> in_{};
};

}  // namespace skarvel::relay
