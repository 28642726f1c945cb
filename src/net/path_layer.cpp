/*
 * Maps each peer's virtual address to a route and picks, for each datagram sent, between a direct
 * UDP address and a relay. Routes live in one map by index, with side maps leading from a given
 * address or a peer id to that index. Relay answers fill a route's candidate list, tick() sends
 * the probes, and a signed answer arriving through on_probe() sets the direct address that send()
 * prefers. Searches, keep-alives and the fall back to the relay advance only while tick() is being
 * called.
 */
#include "net/path_layer.h"

#include <gnutls/crypto.h>

#include <algorithm>
#include <cstring>

namespace skarvel::net {

namespace {
// A peer lists at most its outside address and four local ones.
constexpr std::size_t kMaxCandidates = 1 + relay::kMaxLocals;
// Lookup answers kept for dials in progress; more means nobody reads them.
constexpr std::size_t kMaxFound = 64;
}  // namespace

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

// Writes the index big-endian into the low eight bytes, so distinct indexes give distinct
// addresses: index 258 (0x0102) puts 0x02 in byte 15 and 0x01 in byte 14.
sockaddr_in6 VirtualAddress::sockaddr() const {
  sockaddr_in6 sa{};
  sa.sin6_family = AF_INET6;
  sa.sin6_port = htons(1);
  static constexpr std::uint8_t prefix[8] = {0xfd, 0x73, 0x6b, 0x61, 0x72, 0x76, 0x65, 0x6c};
  std::memcpy(sa.sin6_addr.s6_addr, prefix, 8);
  for (int i = 0; i < 8; ++i) sa.sin6_addr.s6_addr[15 - i] = static_cast<std::uint8_t>(index >> (8 * i));
  return sa;
}

relay::Address wire_address(const Udp::endpoint& e) {
  relay::Address a;
  a.port = e.port();
  const auto ip = e.address();
  if (ip.is_v4()) {
    a.family = 4;
    const auto b = ip.to_v4().to_bytes();
    std::copy(b.begin(), b.end(), a.ip.begin());
  } else {
    a.family = 6;
    const auto b = ip.to_v6().to_bytes();
    std::copy(b.begin(), b.end(), a.ip.begin());
  }
  return a;
}

// The reverse of wire_address(), for addresses received from others: port 0 or a family other than
// 4 and 6 yields nothing, and set_candidates() skips such an entry.
std::optional<Udp::endpoint> socket_address(const relay::Address& a) {
  if (a.port == 0) return std::nullopt;
  if (a.family == 4) {
    asio::ip::address_v4::bytes_type b;
    std::copy_n(a.ip.begin(), 4, b.begin());
    return Udp::endpoint(asio::ip::address_v4(b), a.port);
  }
  if (a.family == 6) {
    asio::ip::address_v6::bytes_type b;
    std::copy_n(a.ip.begin(), 16, b.begin());
    return Udp::endpoint(asio::ip::address_v6(b), a.port);
  }
  return std::nullopt;
}

PathLayer::PathLayer(Udp::socket& socket, bool probing, PathTimes times)
    : socket_(socket), probing_(probing), times_(times) {}

// ---- relays ----

void PathLayer::set_identity(const room::EndpointId& self, const relay::Seed& id_seed,
                             const relay::Seed& instance_seed) {
  self_ = self;
  id_seed_ = id_seed;
  instance_seed_ = instance_seed;
}

// A relay is known by its position in relays_, which routes and found_ store, so entries must keep
// their place. The seeds go to the client here, so set_identity() has to run first.
void PathLayer::add_relay(std::string name, Udp::endpoint address) {
  Relay r;
  r.name = std::move(name);
  r.address = address;
  relays_.push_back(std::move(r));
  // The client's sends capture the relay's address, not the vector slot.
  relays_.back().client = std::make_unique<relay::Client>(
      id_seed_, instance_seed_, [this, to = address](std::span<const std::uint8_t> bytes) { send_raw(to, bytes); });
}

std::optional<std::size_t> PathLayer::relay_named(const std::string& name) const {
  for (std::size_t i = 0; i < relays_.size(); ++i)
    if (relays_[i].name == name) return i;
  return std::nullopt;
}

std::optional<std::size_t> PathLayer::relay_at(const Udp::endpoint& from) const {
  for (std::size_t i = 0; i < relays_.size(); ++i)
    if (relays_[i].address == from) return i;
  return std::nullopt;
}

void PathLayer::use_relay(std::size_t i, Clock::time_point now) {
  if (i >= relays_.size() || relays_[i].used) return;
  relays_[i].used = true;
  relays_[i].client->set_locals(locals_);
  relays_[i].client->start(now);
}

bool PathLayer::registered(std::size_t i) const {
  return i < relays_.size() && relays_[i].client->state() == relay::Client::State::registered;
}

bool PathLayer::any_registered() const {
  for (std::size_t i = 0; i < relays_.size(); ++i)
    if (registered(i)) return true;
  return false;
}

// False when no relay is in use, and also as soon as one used relay is in any state but held.
bool PathLayer::refused_everywhere() const {
  bool any = false;
  for (const auto& r : relays_) {
    if (!r.used) continue;
    if (r.client->state() != relay::Client::State::held) return false;
    any = true;
  }
  return any;
}

std::vector<std::string> PathLayer::own_addresses() const {
  std::vector<std::string> out;
  for (std::size_t k = 0; k < locals_.count; ++k) out.push_back("local " + relay::to_text(locals_.list[k]));
  for (std::size_t i = 0; i < relays_.size(); ++i) {
    if (!registered(i)) continue;
    if (auto o = relays_[i].client->outside()) out.push_back("outside " + relay::to_text(*o));
    out.push_back("relay " + relays_[i].name);
  }
  return out;
}

relay::Client::Event PathLayer::on_relay(std::size_t i, std::span<const std::uint8_t> data, Clock::time_point now) {
  auto& r = relays_[i];
  auto e = r.client->on_datagram(data, now);
  if (e.kind == relay::Client::Event::Kind::registered) {
    // A new outside address means the router (or the network) changed: search again.
    const auto outside = r.client->outside();
    if (r.outside && outside != r.outside)
      for (auto& [index, route] : routes_) start_search(route, now);
    r.outside = outside;
  } else if (e.kind == relay::Client::Event::Kind::found) {
    // At the limit the whole cache goes, not just the oldest entry, so found() can turn empty for
    // an id that had an answer.
    if (found_.size() >= kMaxFound) found_.clear();
    found_[{i, e.found.id}] = e.found;
    if (auto it = by_id_.find(e.found.id); it != by_id_.end() && e.found.held)
      set_candidates(VirtualAddress{it->second}, e.found, now);
  }
  return e;
}

void PathLayer::lookup(std::size_t i, const room::EndpointId& id) {
  if (i < relays_.size()) relays_[i].client->lookup(id);
}

std::optional<relay::Found> PathLayer::found(std::size_t i, const room::EndpointId& id) const {
  auto it = found_.find({i, id});
  if (it == found_.end()) return std::nullopt;
  return it->second;
}

void PathLayer::forget_found(std::size_t i, const room::EndpointId& id) { found_.erase({i, id}); }

// Relays not yet in use get the new list but no renewal. An unchanged list returns early, so
// repeated calls with the same addresses restart no search.
void PathLayer::set_locals(const relay::Locals& locals, Clock::time_point now) {
  const bool changed = !(locals == locals_);
  locals_ = locals;
  if (!changed) return;
  for (auto& r : relays_) {
    r.client->set_locals(locals_);
    if (r.used) r.client->renew(now);
  }
  for (auto& [index, route] : routes_) start_search(route, now);
}

// ---- routes ----

VirtualAddress PathLayer::attach(const Udp::endpoint& direct) {
  if (auto it = fixed_.find(direct); it != fixed_.end()) {
    ++routes_[it->second].users;
    return {it->second};
  }
  // Indexes count up and are not reused, so a virtual address kept after its route is gone finds
  // nothing rather than another peer.
  const std::uint64_t index = next_index_++;
  Route r;
  r.direct = direct;
  r.fixed = true;
  r.users = 1;
  routes_[index] = std::move(r);
  fixed_[direct] = index;
  return {index};
}

VirtualAddress PathLayer::attach_relayed(const room::EndpointId& id, std::size_t relay) {
  if (auto it = by_id_.find(id); it != by_id_.end()) {
    ++routes_[it->second].users;
    return {it->second};
  }
  const std::uint64_t index = next_index_++;
  Route r;
  r.id = id;
  r.relay = relay;
  r.users = 1;
  routes_[index] = std::move(r);
  by_id_[id] = index;
  return {index};
}

void PathLayer::detach(VirtualAddress address) {
  auto it = routes_.find(address.index);
  if (it == routes_.end() || --it->second.users > 0) return;
  // The side maps are cleaned first because their keys are read from the route that the last line
  // destroys. An entry left behind would lead a later attach to a dead index.
  if (it->second.fixed) fixed_.erase(*it->second.direct);
  if (it->second.id) by_id_.erase(*it->second.id);
  routes_.erase(it);
}

std::optional<VirtualAddress> PathLayer::find(const Udp::endpoint& from) const {
  auto it = fixed_.find(from);
  if (it != fixed_.end()) return VirtualAddress{it->second};
  return std::nullopt;
}

bool PathLayer::from_peer(VirtualAddress peer, const Udp::endpoint& from) const {
  auto it = routes_.find(peer.index);
  if (it == routes_.end()) return false;
  const Route& r = it->second;
  if (r.fixed) return *r.direct == from;
  // Only the proven path and addresses the relay vouched for: no one else can feed a relayed peer's connection.
  return r.direct == from || listed(r, from);
}

bool PathLayer::listed(const Route& route, const Udp::endpoint& at) {
  return std::any_of(route.candidates.begin(), route.candidates.end(),
                     [&](const Candidate& c) { return c.at == at; });
}

// Any known relay index will do, not just the route's own, since a peer may start sending through
// another one; heard_relayed() then moves the route there.
bool PathLayer::from_peer(VirtualAddress peer, std::size_t relay, const room::EndpointId& id) const {
  auto it = routes_.find(peer.index);
  return it != routes_.end() && it->second.id == id && relay < relays_.size();
}

// Packets from a candidate that is not the direct path leave the quiet timer alone, or a dead
// direct path could go on looking alive.
void PathLayer::heard(VirtualAddress peer, const Udp::endpoint& from, Clock::time_point now) {
  auto it = routes_.find(peer.index);
  if (it != routes_.end() && it->second.direct == from) it->second.heard = now;
}

void PathLayer::heard_relayed(VirtualAddress peer, std::size_t relay) {
  // The peer may have moved to our other home relay: answer it there.
  auto it = routes_.find(peer.index);
  if (it != routes_.end() && !it->second.fixed) it->second.relay = relay;
}

// Rebuilds the list without duplicates, outside address first and then the locals, and searches
// only if it differs from the current one. Repeated lookups often bring the same list back, and a
// restart each time would replace nonces that answers still under way have to match.
void PathLayer::set_candidates(VirtualAddress peer, const relay::Found& found, Clock::time_point now) {
  auto it = routes_.find(peer.index);
  if (it == routes_.end() || it->second.fixed) return;
  Route& r = it->second;
  std::vector<Udp::endpoint> list;
  auto add = [&](const relay::Address& a) {
    auto e = socket_address(a);
    if (!e || e->protocol() != socket_.local_endpoint().protocol() || list.size() >= kMaxCandidates) return;
    if (std::find(list.begin(), list.end(), *e) == list.end()) list.push_back(*e);
  };
  add(found.outside);
  for (std::size_t k = 0; k < found.locals.count && k < relay::kMaxLocals; ++k) add(found.locals.list[k]);
  r.next_lookup = now + times_.relookup;
  const bool changed = !std::equal(list.begin(), list.end(), r.candidates.begin(), r.candidates.end(),
                                   [](const Udp::endpoint& a, const Candidate& b) { return a == b.at; });
  if (!changed) return;
  r.candidates.clear();
  for (const auto& e : list) r.candidates.push_back(Candidate{e});
  // A direct path stays, listed or not, until another is proven or it goes quiet.
  start_search(r, now);
}

// New nonces mean that late answers to the previous search's probes no longer match a candidate.
// Nothing is sent here: setting next_search to now makes the next tick() send the first round.
void PathLayer::start_search(Route& route, Clock::time_point now) {
  if (route.fixed || !probing_) return;
  for (auto& c : route.candidates) gnutls_rnd(GNUTLS_RND_NONCE, c.nonce.data(), c.nonce.size());
  route.search_from = now;
  route.search_until = now + times_.search;
  route.next_search = now;
}

// Both kinds must name this endpoint as receiver and come from an id that has a route, so an
// unknown id costs no signature work.
void PathLayer::on_probe(const Udp::endpoint& from, std::span<const std::uint8_t> data, Clock::time_point now) {
  if (!probing_) return;
  const auto p = parse_probe(data);
  if (!p || p->to != self_) return;
  auto it = by_id_.find(p->from);
  if (it == by_id_.end()) return;
  Route& r = routes_[it->second];
  if (p->kind == Probe::Kind::answer) {
    on_answer(r, from, *p, now);
    return;
  }
  // Answers go only to addresses the relay vouched for (or the proven path), so no one can aim them
  // elsewhere. A probe proves nothing about its sender, so it keeps no path alive.
  if (r.direct != from && !listed(r, from)) return;
  if (!r.answers.take(kSignatures, now, 1)) {
    ++dropped_.unanswered;
    return;
  }
  send_raw(from, write_probe(answer_to(*p, id_seed_, self_)));
}

void PathLayer::on_answer(Route& r, const Udp::endpoint& from, const Probe& answer, Clock::time_point now) {
  // Which probe of ours it answers: a keep-alive along the direct path, or this search's probe to `from`.
  std::optional<Nonce>* keep = nullptr;
  // An empty slot compares unequal to every nonce, so one not yet filled or already used up cannot
  // match.
  if (r.direct == from)
    for (auto& k : r.keep)
      if (k == answer.nonce) keep = &k;
  const auto c = std::find_if(r.candidates.begin(), r.candidates.end(),
                              [&](const Candidate& c) { return c.at == from && c.nonce == answer.nonce; });
  // Without a direct path the search never stops (it slows down); with one, only a new search's fast part runs.
  const bool searched = c != r.candidates.end() && (!r.direct || now < r.search_until);
  if (!keep && !searched) {
    ++dropped_.unasked;
    return;
  }
  // The rate token is taken after the nonce has matched and before the costly signature check, so
  // datagrams that match nothing cannot use up the peer's allowance.
  if (!r.checks.take(kSignatures, now, 1)) {
    ++dropped_.unchecked;
    return;
  }
  if (!signed_by_sender(answer)) {
    ++dropped_.forged;
    return;
  }
  if (keep) keep->reset();  // one answer per keep-alive: a copy played again proves nothing new
  // A path proven in this search replaces one from before it; within one search the first stays.
  if (!keep && r.direct != from && (!r.direct || r.switched < r.search_from)) {
    r.direct = from;
    r.switched = now;
    r.next_keep = now + times_.keep_every;
  }
  if (r.direct == from) r.heard = now;
}

void PathLayer::tick(Clock::time_point now) {
  for (auto& r : relays_)
    if (r.used) r.client->tick(now);
  if (!probing_) return;
  for (auto& [index, r] : routes_) {
    if (r.fixed) continue;
    // The limit itself still counts as alive: with quiet at 1500 ms and a tick every 100 ms, a
    // path last heard at 0 survives the tick at 1500 and is dropped at 1600.
    if (r.direct && now - r.heard > times_.quiet) {
      r.direct.reset();
      r.switched = now;
      start_search(r, now);
      // The peer's addresses may have changed with its network: ask again.
      if (r.relay && r.id) lookup(*r.relay, *r.id);
    }
    if (r.direct && now >= r.next_keep) {
      keep_alive(r);
      r.next_keep = now + times_.keep_every;
    }
    if (!r.direct && r.relay && r.id && now >= r.next_lookup) {
      lookup(*r.relay, *r.id);
      // Set when asking, not only when an answer comes, so a lookup without a reply is repeated
      // after the relookup time instead of at every tick.
      r.next_lookup = now + times_.relookup;
    }
    // While direct, only a search the peer's new addresses started goes on.
    if (r.candidates.empty() || now < r.next_search || (r.direct && now >= r.search_until)) continue;
    // The direct address is left out because keep_alive() already probes it, with nonces of its
    // own.
    for (const auto& c : r.candidates)
      if (c.at != r.direct) probe(r, c.at, c.nonce);
    // With the default times a search probes every 200 ms for 8 s, about 40 rounds, and then once
    // every 5 s while there is no direct path.
    r.next_search = now + (now < r.search_until ? times_.probe_every : times_.search_every);
  }
}

// Overwrites the oldest of four remembered nonces. With a probe every 300 ms, an answer can be
// about 1.2 s late before its nonce has been replaced.
void PathLayer::keep_alive(Route& route) {
  Nonce n;
  gnutls_rnd(GNUTLS_RND_NONCE, n.data(), n.size());
  route.keep[route.keep_next] = n;
  route.keep_next = (route.keep_next + 1) % route.keep.size();
  probe(route, *route.direct, n);
}

void PathLayer::probe(const Route& route, const Udp::endpoint& to, const Nonce& nonce) {
  if (!route.id) return;
  send_raw(to, write_probe(Probe{Probe::Kind::probe, self_, *route.id, nonce, {}}));
}

void PathLayer::send_raw(const Udp::endpoint& to, std::span<const std::uint8_t> bytes) {
  if (!socket_.is_open() || to.protocol() != socket_.local_endpoint().protocol()) return;
  asio::error_code ec;
  socket_.send_to(asio::buffer(bytes.data(), bytes.size()), to, 0, ec);
}

// A direct address wins over the relay. On the relay path the client wraps the datagram into
// wrapped_, one buffer shared by all calls, so calls must not overlap. A wrapped size of 0 sends
// nothing.
void PathLayer::send(VirtualAddress to, const std::uint8_t* data, std::size_t size) {
  auto it = routes_.find(to.index);
  if (it == routes_.end()) return;
  const Route& r = it->second;
  if (r.direct) {
    send_raw(*r.direct, {data, size});
    return;
  }
  if (!r.relay || !r.id || *r.relay >= relays_.size()) return;
  const auto& relay = relays_[*r.relay];
  const std::size_t n = relay.client->wrap(*r.id, {data, size}, wrapped_);
  if (n > 0) send_raw(relay.address, {wrapped_.data(), n});
}

std::optional<Udp::endpoint> PathLayer::address_of(VirtualAddress address) const {
  auto it = routes_.find(address.index);
  if (it == routes_.end()) return std::nullopt;
  return it->second.direct;
}

bool PathLayer::direct(VirtualAddress address) const {
  auto it = routes_.find(address.index);
  return it != routes_.end() && it->second.direct.has_value();
}

// Both a newly proven path and a fall back to the relay set switched; fixed routes are left out
// because theirs is never set.
bool PathLayer::switched_lately(VirtualAddress address, Clock::time_point now) const {
  auto it = routes_.find(address.index);
  return it != routes_.end() && !it->second.fixed && now - it->second.switched < times_.settle;
}

PathLayer::Dropped PathLayer::dropped() const {
  Dropped d = dropped_;
  for (const auto& r : relays_) d.relay += r.client->dropped().total();
  return d;
}

}  // namespace skarvel::net
