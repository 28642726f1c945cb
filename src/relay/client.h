#pragma once
// An endpoint's side of one relay, free of sockets: the owner of the UDP
// socket hands it every datagram that came from the relay's address and sends
// what it asks to send. It registers the endpoint's id (again before the relay
// would forget it, and at once when the relay says it no longer knows the
// sender), learns the endpoint's outside address, looks ids up, and wraps and
// unwraps the datagrams the relay carries.
#include <chrono>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "relay/rate.h"
#include "relay/sign.h"
#include "relay/wire.h"

namespace skarvel::relay {

class Client {
 public:
  enum class State {
    idle,        // not started
    asking,      // waiting for a challenge or for the registration's answer
    registered,  // the relay carries datagrams to our id
    held,        // another live instance holds our id; asked again only after a pause
  };

  // What a datagram from the relay was.
  struct Event {
    enum class Kind { none, registered, found, delivered, refused } kind = Kind::none;
    Found found{};                          // kind found
    Id from{};                              // kind delivered
    std::span<const std::uint8_t> payload;  // kind delivered: points into the datagram
    Refused refused{};                      // kind refused
  };

  using Send = std::function<void(std::span<const std::uint8_t>)>;

  Client(const Seed& id_seed, const Seed& instance_seed, Send send);

  // The endpoint's own local addresses, sent with every registration.
  void set_locals(const Locals& locals) { locals_ = locals; }

  // Starts registering; later calls to tick() keep the registration alive.
  void start(Clock::time_point now);
  // Resends what went unanswered and registers again when due. Call often (every 100 ms or so).
  void tick(Clock::time_point now);
  // The network changed: register again at once.
  void renew(Clock::time_point now);

  Event on_datagram(std::span<const std::uint8_t> datagram, Clock::time_point now);

  void lookup(const Id& id);
  // Writes a forward of `payload` to `to` into `out` (kMaxDatagram bytes); 0 when the payload is too big.
  std::size_t wrap(const Id& to, std::span<const std::uint8_t> payload, std::span<std::uint8_t> out) const;

  State state() const { return state_; }
  const Id& id() const { return id_; }
  // Where the relay sees us from, once it has told us.
  std::optional<Address> outside() const { return outside_; }

 private:
  void hello(Clock::time_point now);
  void send(const Message& m);

  Seed id_seed_, instance_seed_;
  Id id_;
  Send send_;
  Locals locals_{};
  State state_ = State::idle;
  std::optional<Address> outside_;
  Clock::time_point asked_{}, due_{}, confirmed_{};
  Clock::duration retry_{};
  std::array<std::uint8_t, kMaxDatagram> out_{};
};

// The home relays of an id: the first `n` of the relay list by rendezvous
// hashing, best first. Every endpoint picks the same ones with no state shared
// between relays, and a relay joining or leaving the list moves only the ids
// it gains or loses.
std::vector<std::string> home_relays(const Id& id, const std::vector<std::string>& relays, std::size_t n = 2);

}  // namespace skarvel::relay
