#pragma once
// The addresses this machine's own networks know a socket by: what a peer on
// the same network (or the same machine) would send to.
#include <asio.hpp>

#include "relay/wire.h"

namespace skarvel::net {

// At most four, of the socket's IP version, each with the socket's port. A
// socket bound to one address has only that one; one bound to every address
// has the machine's interface addresses, loopback left out.
relay::Locals local_addresses(const asio::ip::udp::endpoint& bound);

}  // namespace skarvel::net
