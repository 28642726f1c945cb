#pragma once
// Below QUIC every peer is one virtual address; the path layer decides where
// the datagrams for it really go. Today that is always straight to the
// peer's UDP address; a relay route slots in here without QUIC noticing,
// since the connection keeps seeing the same virtual address.
#include <asio.hpp>
#include <netinet/in.h>

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>

#include "room/transport.h"

namespace skarvel::net {

using Udp = asio::ip::udp;

// Where peers can be found by id: the direct UDP address given to the
// transport (the relay's lookup answers here later). Thread-safe.
class AddressBook {
 public:
  void set(const room::EndpointId& id, Udp::endpoint address);
  std::optional<Udp::endpoint> find(const room::EndpointId& id) const;

 private:
  mutable std::mutex mutex_;
  std::map<room::EndpointId, Udp::endpoint> addresses_;
};

// A peer's address as QUIC sees it: fd73:6b61:7276:656c::<index>, port 1.
struct VirtualAddress {
  std::uint64_t index = 0;  // 0 is this endpoint's own side
  sockaddr_in6 sockaddr() const;
};

// Used only on the endpoint's strand.
class PathLayer {
 public:
  explicit PathLayer(Udp::socket& socket) : socket_(socket) {}

  // The virtual address for the peer reached at `direct`, made on first use;
  // each attach is matched by one detach.
  VirtualAddress attach(const Udp::endpoint& direct);
  void detach(VirtualAddress address);
  // The virtual address of an attached peer that datagrams arrive from.
  std::optional<VirtualAddress> find(const Udp::endpoint& from) const;

  // Sends one datagram on the peer's route. A full socket buffer drops it,
  // as the network would; QUIC resends what matters.
  void send(VirtualAddress to, const std::uint8_t* data, std::size_t size);
  // The peer's UDP address as its datagrams come in.
  std::optional<Udp::endpoint> address_of(VirtualAddress address) const;
  // Whether datagrams to the peer go straight to its address.
  bool direct(VirtualAddress) const { return true; }

 private:
  struct Route {
    Udp::endpoint direct;
    int users = 0;
  };
  Udp::socket& socket_;
  std::uint64_t next_index_ = 1;
  std::map<std::uint64_t, Route> routes_;
  std::map<Udp::endpoint, std::uint64_t> by_address_;
};

}  // namespace skarvel::net
