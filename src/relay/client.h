#pragma once
// An endpoint's side of one relay, free of sockets: the owner of the UDP
// socket hands it every datagram that came from the relay's address and sends
// what it asks to send. It registers the endpoint's id (again before the relay
// would forget it, and at once when the relay says it no longer knows the
// sender), learns the endpoint's outside address, looks ids up, and wraps and
// unwraps the datagrams the relay carries.
//
// Anyone can send a datagram with the relay's source address, so the client
// takes an answer only for a request it has outstanding at that relay: a
// challenge echoing a hello's nonce, a registered or a refused registration
// echoing the registration's challenge, a found echoing the nonce and id of a
// lookup, a refused forward echoing a recent forward's last bytes. The rest is
// dropped and counted.
#include <array>
#include <chrono>
#include <cstdint>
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

  // Datagrams from the relay's address that answered nothing we asked.
  struct Dropped {
    std::uint64_t challenges = 0;  // no hello of ours with that nonce outstanding
    std::uint64_t registered = 0;  // no registration of ours with that challenge outstanding
    std::uint64_t found = 0;       // no lookup of ours for that id with that nonce outstanding
    std::uint64_t refused = 0;     // about no registration or forward of ours outstanding
    std::uint64_t other = 0;       // what only endpoints send, or anything before start
    std::uint64_t total() const { return challenges + registered + found + refused + other; }
  };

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
  // Remembers its last bytes for a while, to know the relay's refusal of it.
  std::size_t wrap(const Id& to, std::span<const std::uint8_t> payload, std::span<std::uint8_t> out);

  State state() const { return state_; }
  const Id& id() const { return id_; }
  // Where the relay sees us from, once it has told us.
  std::optional<Address> outside() const { return outside_; }
  const Dropped& dropped() const { return dropped_; }

 private:
  // The last N requests of one kind; each answer takes its request out.
  template <typename T, std::size_t N>
  class Recent {
   public:
    void add(const T& v) {
      items_[next_] = v;
      live_[next_] = true;
      next_ = (next_ + 1) % N;
    }
    bool take(const T& v) {
      for (std::size_t i = 0; i < N; ++i)
        if (live_[i] && items_[i] == v) return !(live_[i] = false);
      return false;
    }

   private:
    std::array<T, N> items_{};
    std::array<bool, N> live_{};
    std::size_t next_ = 0;
  };
  struct Asked {
    Id id;
    Nonce nonce;
    bool operator==(const Asked&) const = default;
  };

  void hello(Clock::time_point now);
  void send(const Message& m);
  Event on_message(const Message& m, Clock::time_point now);

  Seed id_seed_, instance_seed_;
  Id id_;
  Send send_;
  Locals locals_{};
  State state_ = State::idle;
  std::optional<Address> outside_;
  Clock::time_point asked_{}, due_{}, confirmed_{};
  Clock::duration retry_{};
  Recent<Nonce, 2> hellos_;          // a retry may cross the answer to the hello before it
  Recent<Challenge, 2> registers_;
  Recent<Asked, 16> lookups_;
  // Forwards whose refusal may still come: a relayed squad's fraction of a second.
  Recent<Tail, 256> forwards_;
  Dropped dropped_;
  std::array<std::uint8_t, kMaxDatagram> out_{};
};

// The home relays of an id: the first `n` of the relay list by rendezvous
// hashing, best first. Every endpoint picks the same ones with no state shared
// between relays, and a relay joining or leaving the list moves only the ids
// it gains or loses.
std::vector<std::string> home_relays(const Id& id, const std::vector<std::string>& relays, std::size_t n = 2);

}  // namespace skarvel::relay
