#include "net/path_layer.h"

#include <cstring>

namespace skarvel::net {

void AddressBook::set(const room::EndpointId& id, Udp::endpoint address) {
  std::lock_guard hold(mutex_);
  addresses_[id] = address;
}

std::optional<Udp::endpoint> AddressBook::find(const room::EndpointId& id) const {
  std::lock_guard hold(mutex_);
  auto it = addresses_.find(id);
  if (it == addresses_.end()) return std::nullopt;
  return it->second;
}

sockaddr_in6 VirtualAddress::sockaddr() const {
  sockaddr_in6 sa{};
  sa.sin6_family = AF_INET6;
  sa.sin6_port = htons(1);
  static constexpr std::uint8_t prefix[8] = {0xfd, 0x73, 0x6b, 0x61, 0x72, 0x76, 0x65, 0x6c};
  std::memcpy(sa.sin6_addr.s6_addr, prefix, 8);
  for (int i = 0; i < 8; ++i) sa.sin6_addr.s6_addr[15 - i] = static_cast<std::uint8_t>(index >> (8 * i));
  return sa;
}

VirtualAddress PathLayer::attach(const Udp::endpoint& direct) {
  if (auto it = by_address_.find(direct); it != by_address_.end()) {
    ++routes_[it->second].users;
    return {it->second};
  }
  const std::uint64_t index = next_index_++;
  routes_[index] = Route{direct, 1};
  by_address_[direct] = index;
  return {index};
}

void PathLayer::detach(VirtualAddress address) {
  auto it = routes_.find(address.index);
  if (it == routes_.end() || --it->second.users > 0) return;
  by_address_.erase(it->second.direct);
  routes_.erase(it);
}

std::optional<VirtualAddress> PathLayer::find(const Udp::endpoint& from) const {
  auto it = by_address_.find(from);
  if (it == by_address_.end()) return std::nullopt;
  return VirtualAddress{it->second};
}

std::optional<Udp::endpoint> PathLayer::address_of(VirtualAddress address) const {
  auto it = routes_.find(address.index);
  if (it == routes_.end()) return std::nullopt;
  return it->second.direct;
}

void PathLayer::send(VirtualAddress to, const std::uint8_t* data, std::size_t size) {
  auto it = routes_.find(to.index);
  if (it == routes_.end() || !socket_.is_open()) return;
  asio::error_code ec;
  socket_.send_to(asio::buffer(data, size), it->second.direct, 0, ec);
}

}  // namespace skarvel::net
