/*
 * Builds the list of addresses to register for a bound UDP socket: the bound address alone, or,
 * for a wildcard bind, those of the interfaces that are up, each with the socket's port. Both
 * cases go through one helper that converts to the wire form, drops duplicates and stops when the
 * list is full.
 */
#include "net/local_addresses.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <cstring>
#include <memory>

#include "net/path_layer.h"

namespace skarvel::net {

relay::Locals local_addresses(const asio::ip::udp::endpoint& bound) {
  relay::Locals out;
  auto add = [&](const asio::ip::udp::endpoint& e) {
    if (out.count >= relay::kMaxLocals) return;
    const relay::Address a = wire_address(e);
    for (std::size_t k = 0; k < out.count; ++k)
      if (out.list[k] == a) return;
    out.list[out.count++] = a;
  };
  if (!bound.address().is_unspecified()) {
    add(bound);
    return out;
  }
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return out;
  // Owns the list from here on, so it is also freed if something below throws.
  std::unique_ptr<ifaddrs, decltype(&freeifaddrs)> hold(list, freeifaddrs);
  const bool v4 = bound.address().is_v4();
  for (ifaddrs* i = list; i; i = i->ifa_next) {
    // An interface may have no address at all, so the pointer is tested before its family is read.
    if (!i->ifa_addr || !(i->ifa_flags & IFF_UP) || (i->ifa_flags & IFF_LOOPBACK)) continue;
    if (v4 && i->ifa_addr->sa_family == AF_INET) {
      const auto* sa = reinterpret_cast<const sockaddr_in*>(i->ifa_addr);
      asio::ip::address_v4::bytes_type b;
      std::memcpy(b.data(), &sa->sin_addr, 4);
      add({asio::ip::address_v4(b), bound.port()});
    } else if (!v4 && i->ifa_addr->sa_family == AF_INET6) {
      const auto* sa = reinterpret_cast<const sockaddr_in6*>(i->ifa_addr);
      // Link-local addresses need a scope a peer cannot know.
      if (IN6_IS_ADDR_LINKLOCAL(&sa->sin6_addr)) continue;
      asio::ip::address_v6::bytes_type b;
      std::memcpy(b.data(), &sa->sin6_addr, 16);
      add({asio::ip::address_v6(b), bound.port()});
    }
  }
  return out;
}

}  // namespace skarvel::net
