#pragma once
// The room transport over QUIC: ngtcp2 with GnuTLS over Asio UDP sockets.
// Peers are found through the transport's address book (a direct address per
// endpoint id for now); everything else is as room/transport.h promises.
#include <memory>
#include <optional>

#include "net/path_layer.h"
#include "net/quic_conn.h"
#include "room/transport.h"

namespace skarvel::net {

struct QuicOptions {
  // Where an endpoint that accepts binds (a host needs a port its guests know).
  Udp::endpoint accept_address{asio::ip::address_v4::any(), 0};
  // Where a dialling endpoint binds.
  Udp::endpoint dial_address{asio::ip::address_v4::any(), 0};
  // A peer killed without a word is noticed after the idle timeout; keep-alive
  // pings keep a quiet but live link from reaching it.
  QuicTimes times;
  // Handshakes in progress beyond which a new client must first prove its
  // address with a Retry round trip (0: always).
  std::size_t retry_above = 4;
  // Streams a peer may have open towards us at once; credit returns as they are read.
  std::uint64_t stream_credit = 128;
};

class QuicTransport : public room::Transport {
 public:
  explicit QuicTransport(QuicOptions options = {});

  // Where endpoints of this transport find the peers they dial.
  AddressBook& addresses() { return *addresses_; }

  asio::awaitable<room::Result<std::shared_ptr<room::Endpoint>>> bind(asio::any_io_executor executor,
                                                                      room::EndpointOptions options) override;

 private:
  QuicOptions options_;
  std::shared_ptr<AddressBook> addresses_;
};

// The UDP address an endpoint of this transport is bound to (nullopt for
// endpoints of other transports).
std::optional<Udp::endpoint> local_address(const room::Endpoint& endpoint);

}  // namespace skarvel::net
