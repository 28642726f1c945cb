#pragma once
// A bound QUIC endpoint: one UDP socket, the path layer over it (with the
// relays it registers at), the connections routed by connection id, and the
// queue of arriving ones. All of its state lives on one strand; the public
// handles hop onto it.
#include <asio.hpp>

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "net/notifier.h"
#include "net/path_layer.h"
#include "net/quic_conn.h"
#include "net/tls_identity.h"
#include "room/transport.h"

namespace skarvel::net {

struct EndpointSettings {
  room::EndpointOptions options;
  Udp::endpoint bind_address;
  QuicTimes times;
  std::shared_ptr<const AddressBook> addresses;
  // Relay and address-lookup servers, "host:port" each. A peer missing from
  // the address book is looked up at its home relays and reached through them.
  std::vector<std::string> relays;
  bool probing = true;  // look for direct paths to relayed peers
  // The key the relays tell this run of the app by: a room reopened with the
  // same code moves its registration at once instead of waiting to be forgotten.
  std::array<std::uint8_t, 32> instance_seed{};
  PathTimes path_times;
  // Handshakes at once beyond which an arriving client must answer a Retry.
  std::size_t retry_above = 4;
  std::uint64_t stream_credit = 128;  // streams a peer may open towards us at once
};

class EndpointCore : public std::enable_shared_from_this<EndpointCore> {
 public:
  using Strand = asio::strand<asio::any_io_executor>;
  // Length of the connection ids this endpoint issues; short headers carry no length.
  static constexpr std::size_t kCidLength = 16;
  // Most connections at once, handshakes included: a room needs four.
  static constexpr std::size_t kMaxConnections = 32;
  // Most connections from one IP address: a whole squad behind one router fits.
  static constexpr std::size_t kMaxPerAddress = 8;
  // How long a Retry token stays good.
  static constexpr auto kRetryTokenLife = std::chrono::seconds(10);

  static room::Result<std::shared_ptr<EndpointCore>> make(asio::any_io_executor executor,
                                                          EndpointSettings settings);
  EndpointCore(const EndpointCore&) = delete;
  EndpointCore& operator=(const EndpointCore&) = delete;

  const Strand& strand() const { return strand_; }
  const room::EndpointId& id() const { return identity_->id(); }
  Udp::endpoint local_address() const { return local_; }

  // --- on the strand ---
  // Each of these holds the endpoint until its work is done, so a caller may
  // drop its handle as soon as it has the awaitable (or the loop has started).
  void start();
  // Whether others can reach us by id: registered at a relay, or, with no
  // relays, at once. False when the deadline passes first or every relay
  // says another instance holds our id.
  asio::awaitable<bool> wait_reachable(Clock::time_point deadline);
  asio::awaitable<std::shared_ptr<QuicConn>> accept();
  asio::awaitable<room::Result<std::shared_ptr<QuicConn>>> connect(room::EndpointId peer, std::string alpn,
                                                                   Clock::time_point deadline);
  asio::awaitable<void> close();
  bool closing() const { return closing_; }

  // For the connections.
  PathLayer& paths() { return paths_; }
  const TlsIdentity& identity() const { return *identity_; }
  const std::array<std::uint8_t, 32>& reset_secret() const { return reset_secret_; }
  void route(const std::string& cid, const std::shared_ptr<QuicConn>& conn);
  void unroute(const std::string& cid);
  // An ended connection stays a moment to repeat its close, then goes.
  void retire_later(std::shared_ptr<QuicConn> conn);

 private:
  EndpointCore(asio::any_io_executor executor, EndpointSettings settings);
  asio::awaitable<void> receive_loop();
  asio::awaitable<bool> do_wait_reachable(Clock::time_point deadline);
  // Resolves the relay list, registers a host at its home relays, then keeps
  // the paths ticking and watches for network changes until the endpoint shuts.
  asio::awaitable<void> relay_loop();
  asio::awaitable<std::optional<VirtualAddress>> find_by_relay(const room::EndpointId& peer,
                                                                Clock::time_point deadline);
  void on_relay_datagram(std::size_t relay, const std::uint8_t* data, std::size_t size);
  void on_relayed(std::size_t relay, const room::EndpointId& from, const std::uint8_t* data, std::size_t size);
  void start_server(VirtualAddress peer, const ngtcp2_pkt_hd& hd, const ngtcp2_cid* original,
                    const std::uint8_t* data, std::size_t size);
  asio::awaitable<std::shared_ptr<QuicConn>> do_accept();
  asio::awaitable<room::Result<std::shared_ptr<QuicConn>>> do_connect(room::EndpointId peer, std::string alpn,
                                                                      Clock::time_point deadline);
  asio::awaitable<void> do_close();
  void on_datagram(const Udp::endpoint& from, const std::uint8_t* data, std::size_t size);
  void accept_new(const Udp::endpoint& from, const std::uint8_t* data, std::size_t size);
  void send_retry(const Udp::endpoint& from, const ngtcp2_pkt_hd& hd);
  std::size_t handshakes() const;
  std::size_t relayed_handshakes() const;
  std::size_t connections_from(const asio::ip::address& address) const;
  void retire(const std::shared_ptr<QuicConn>& conn);

  Strand strand_;
  EndpointSettings settings_;
  std::shared_ptr<TlsIdentity> identity_;
  Udp::socket socket_;
  Udp::endpoint local_;
  PathLayer paths_;
  std::array<std::uint8_t, 32> reset_secret_{};
  std::array<std::uint8_t, 32> token_secret_{};
  std::uint64_t next_serial_ = 1;
  std::map<std::uint64_t, std::shared_ptr<QuicConn>> conns_;
  std::unordered_map<std::string, std::shared_ptr<QuicConn>> by_cid_;
  std::deque<std::shared_ptr<QuicConn>> arrived_;
  Notifier changed_;
  bool relays_ready_ = false;  // the relay list is resolved
  bool closing_ = false;
  bool shut_ = false;
};

}  // namespace skarvel::net
