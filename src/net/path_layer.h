#pragma once
// Below QUIC every peer is one virtual address; the path layer decides where
// the datagrams for it really go. A peer given by address (the address book)
// is always reached straight. A peer found by its id through a relay is
// reached through that relay until a direct path is confirmed: both sides
// probe each other's registered local and outside addresses at once (so
// routers that keep one port per inside address let the probes through), and
// the first answer the peer signed, from the address probed with that
// address's nonce, switches the route there. A confirmed path stays until a
// new one is proven this way or it goes quiet; then it falls back to the
// relay. QUIC never notices, since the connection keeps seeing the same
// virtual address.
//
// Only proof from the peer moves a path: lookup answers count only when they
// answer our own lookups (the relay client checks), answers need the peer's
// signature, and only signed answers to our latest keep-alive probes, or the
// peer's own QUIC packets, keep a direct path alive. Signature work is bounded
// per peer, and only answers that already carry a nonce we sent to their
// address are checked at all.
#include <asio.hpp>
#include <netinet/in.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "net/notifier.h"
#include "net/probe.h"
#include "relay/client.h"
#include "relay/rate.h"
#include "room/transport.h"

namespace skarvel::net {

using Udp = asio::ip::udp;

// Where peers can be found by id without a relay: a direct UDP address per
// endpoint id (tests and tools fill it in). Thread-safe.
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

relay::Address wire_address(const Udp::endpoint& e);
std::optional<Udp::endpoint> socket_address(const relay::Address& a);

struct PathTimes {
  std::chrono::milliseconds probe_every{200};    // while searching for a direct path
  std::chrono::milliseconds search{8000};        // how long a search probes that fast
  std::chrono::milliseconds search_every{5000};  // after it, one round this often
  std::chrono::milliseconds keep_every{300};     // probes along a direct path
  // Nothing heard along a direct path for this long: back to the relay, well
  // before QUIC's idle timeout would end the connection.
  std::chrono::milliseconds quiet{1500};
  // Reported round trips follow the newest sample this long after a switch.
  std::chrono::milliseconds settle{2000};
  // A relayed peer's addresses are asked for again this often: it may have moved.
  std::chrono::milliseconds relookup{3000};
};

// Used only on the endpoint's strand.
class PathLayer {
 public:
  // Datagrams that changed nothing but this count.
  struct Dropped {
    std::uint64_t relay = 0;       // from a relay's address, answering nothing we asked (see relay::Client)
    std::uint64_t unasked = 0;     // probe answers with no nonce of ours for where they came from
    std::uint64_t forged = 0;      // probe answers the peer did not sign
    std::uint64_t unchecked = 0;   // probe answers past the peer's rate of signature checks
    std::uint64_t unanswered = 0;  // probes past the peer's rate of signed answers
  };
  // Signature checks and signed answers per peer: a search's probes (five
  // addresses every 200 ms) and keep-alives fit with room to spare.
  static constexpr relay::Rate kSignatures{50, 50};

  // `probing` false keeps relayed peers on the relay (tests, benchmarks).
  PathLayer(Udp::socket& socket, bool probing, PathTimes times);

  // --- relays ---
  // This endpoint's identity at the relays: its key's seed and a key for this run.
  void set_identity(const room::EndpointId& self, const relay::Seed& id_seed, const relay::Seed& instance_seed);
  void add_relay(std::string name, Udp::endpoint address);
  std::optional<std::size_t> relay_named(const std::string& name) const;
  std::optional<std::size_t> relay_at(const Udp::endpoint& from) const;
  bool has_relays() const { return !relays_.empty(); }
  // Starts registering at relay i (once); the client keeps it alive.
  void use_relay(std::size_t i, Clock::time_point now);
  bool registered(std::size_t i) const;
  bool refused_everywhere() const;  // every relay in use says another instance holds our id
  bool any_registered() const;
  // Own addresses: the local ones, the outside ones the relays see, and the relays we are registered with.
  std::vector<std::string> own_addresses() const;
  // A datagram from relay i; found answers for routed peers start a search.
  relay::Client::Event on_relay(std::size_t i, std::span<const std::uint8_t> data, Clock::time_point now);
  void lookup(std::size_t i, const room::EndpointId& id);
  // The newest answer relay i gave about id since forget_found.
  std::optional<relay::Found> found(std::size_t i, const room::EndpointId& id) const;
  void forget_found(std::size_t i, const room::EndpointId& id);
  // The local addresses changed (or this is the first look): re-register everywhere and search again.
  void set_locals(const relay::Locals& locals, Clock::time_point now);
  const relay::Locals& locals() const { return locals_; }

  // --- routes ---
  // A peer reached at `direct` always; each attach is matched by one detach.
  VirtualAddress attach(const Udp::endpoint& direct);
  // A peer reached through relay i by its id.
  VirtualAddress attach_relayed(const room::EndpointId& id, std::size_t relay);
  void detach(VirtualAddress address);
  // A peer reached straight at `from` (given by address).
  std::optional<VirtualAddress> find(const Udp::endpoint& from) const;
  // Whether a datagram from `from` may be the peer's.
  bool from_peer(VirtualAddress peer, const Udp::endpoint& from) const;
  // Whether a datagram relay i delivered from `id` may be the peer's.
  bool from_peer(VirtualAddress peer, std::size_t relay, const room::EndpointId& id) const;
  // A QUIC datagram of the peer came in straight from `from`, or through relay i.
  void heard(VirtualAddress peer, const Udp::endpoint& from, Clock::time_point now);
  void heard_relayed(VirtualAddress peer, std::size_t relay);
  // Learns the peer's addresses from a lookup answer and searches for a direct path.
  void set_candidates(VirtualAddress peer, const relay::Found& found, Clock::time_point now);
  void on_probe(const Udp::endpoint& from, std::span<const std::uint8_t> data, Clock::time_point now);
  // Relay renewals, probes, quiet checks. Call every 100 ms or so.
  void tick(Clock::time_point now);

  // Sends one datagram on the peer's route. A full socket buffer drops it,
  // as the network would; QUIC resends what matters.
  void send(VirtualAddress to, const std::uint8_t* data, std::size_t size);
  // The peer's direct UDP address, when it has one.
  std::optional<Udp::endpoint> address_of(VirtualAddress address) const;
  // Whether datagrams to the peer go straight to its address.
  bool direct(VirtualAddress address) const;
  // Whether the route changed between relay and direct within the settle time.
  bool switched_lately(VirtualAddress address, Clock::time_point now) const;
  Dropped dropped() const;

 private:
  struct Relay {
    std::string name;
    Udp::endpoint address;
    std::unique_ptr<relay::Client> client;
    bool used = false;
    std::optional<relay::Address> outside;  // as last told
  };
  // One of the peer's registered addresses and the nonce of this search's probes to it.
  struct Candidate {
    Udp::endpoint at;
    Nonce nonce{};
  };
  struct Route {
    std::optional<room::EndpointId> id;      // relayed peers
    std::optional<std::size_t> relay;        // the relay that carries it without a direct path
    std::optional<Udp::endpoint> direct;     // where datagrams go straight
    bool fixed = false;                      // given by address: never probed, never falls back
    std::vector<Candidate> candidates;       // the peer's registered addresses
    // The nonces of the latest keep-alive probes along the direct path, each good for one answer.
    std::array<std::optional<Nonce>, 4> keep{};
    std::size_t keep_next = 0;
    Clock::time_point search_from{}, search_until{}, next_search{}, next_keep{}, heard{}, switched{},
        next_lookup{};
    relay::Bucket checks{kSignatures, {}}, answers{kSignatures, {}};
    int users = 0;
  };

  void start_search(Route& route, Clock::time_point now);
  void probe(const Route& route, const Udp::endpoint& to, const Nonce& nonce);
  void keep_alive(Route& route);
  void on_answer(Route& route, const Udp::endpoint& from, const Probe& answer, Clock::time_point now);
  static bool listed(const Route& route, const Udp::endpoint& at);
  void send_raw(const Udp::endpoint& to, std::span<const std::uint8_t> bytes);

  Udp::socket& socket_;
  bool probing_;
  PathTimes times_;
  room::EndpointId self_{};
  Dropped dropped_{};
  relay::Seed id_seed_{}, instance_seed_{};
  std::vector<Relay> relays_;
  relay::Locals locals_{};
  std::map<std::pair<std::size_t, room::EndpointId>, relay::Found> found_;
  std::uint64_t next_index_ = 1;
  std::map<std::uint64_t, Route> routes_;
  std::map<Udp::endpoint, std::uint64_t> fixed_;    // given addresses
  std::map<room::EndpointId, std::uint64_t> by_id_;  // relayed peers
  std::array<std::uint8_t, relay::kMaxDatagram> wrapped_{};
};

}  // namespace skarvel::net
