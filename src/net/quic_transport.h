#pragma once
// The room transport over QUIC: ngtcp2 with GnuTLS over Asio UDP sockets.
// A peer is found through the transport's address book (a direct address per
// endpoint id, for tests and tools) or, failing that, by its id at its home
// relays; everything else is as room/transport.h promises.
#include <memory>
#include <optional>
#include <string>
#include <vector>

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
  // Relay and address-lookup servers, "host:port" each: the build's list in
  // the app, a fixture's own in tests. Empty: peers only by the address book.
  std::vector<std::string> relays;
  // Look for direct paths to peers reached through a relay.
  bool direct_paths = true;
  PathTimes path_times;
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
  std::array<std::uint8_t, 32> instance_seed_{};  // one per transport, so one per run of the app
};

// The UDP address an endpoint of this transport is bound to (nullopt for
// endpoints of other transports).
std::optional<Udp::endpoint> local_address(const room::Endpoint& endpoint);

// The endpoint's own addresses as texts: "local ADDR", and per relay it is
// registered at "outside ADDR" and "relay NAME". For tools and tests.
asio::awaitable<std::vector<std::string>> own_addresses(const room::Endpoint& endpoint);

// What the endpoint's path layer dropped and counted (forged lookup answers,
// refusals and probe answers among them). For tools and tests.
asio::awaitable<PathLayer::Dropped> dropped_datagrams(const room::Endpoint& endpoint);

}  // namespace skarvel::net
