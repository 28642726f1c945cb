// Squad rooms that meet by their code alone, through relays on loopback: the
// host registers at its home relays, a guest looks the host's id up there and
// dials it with no address, and the path layer goes direct where probes are
// answered.
#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <thread>

#include "net/quic_transport.h"
#include "relay/client.h"
#include "relay/server.h"
#include "relay/sign.h"
#include "room/identity.h"
#include "room/open.h"
#include "room/operations.h"

namespace skarvel::net {
namespace {

using namespace std::chrono_literals;
using room::Room;
using RoomResult = room::Result<std::shared_ptr<Room>>;

// One relay on its own thread, so a test can stop it.
class LoopbackRelay {
 public:
  // Port 0 asks the system for a free port, which name() and address() read back from the bound
  // server. The restart test passes a known port instead, to return at the address its players
  // already have.
  explicit LoopbackRelay(unsigned short port = 0)
      : server_(io_, Udp::endpoint(asio::ip::make_address("127.0.0.1"), port), relay::Limits{},
                [this](const std::string& line) {
                  std::lock_guard hold(mutex_);
                  log_.push_back(line);
                }),
        thread_([this] { io_.run(); }) {}
  ~LoopbackRelay() { stop(); }
  void stop() {
    // A stopped relay has a joined thread, so a second call returns here; the destructor relies on
    // this after a test has called stop() itself.
    if (!thread_.joinable()) return;
    asio::post(io_, [this] { server_.stop(); });
    io_.stop();
    thread_.join();
  }
  std::string name() const { return "127.0.0.1:" + std::to_string(server_.local().port()); }
  Udp::endpoint address() const { return server_.local(); }
  bool logged(const std::string& part) {
    std::lock_guard hold(mutex_);
    for (const auto& l : log_)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }

 private:
  asio::io_context io_;
  std::mutex mutex_;
  std::vector<std::string> log_;
  // Members are built in this order: the io_context and the log come before the server that uses
  // them, and the thread comes last so that the loop starts on a finished server.
  relay::Server server_;
  std::thread thread_;
};

// A loopback port where nothing listens.
std::string dead_relay() {
  asio::io_context io;
  Udp::socket s(io, Udp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
  return "127.0.0.1:" + std::to_string(s.local_endpoint().port());
}

// What a room's page would hear.
struct Heard {
  std::mutex mutex;
  std::vector<room::RoomEvent> events;
  void operator()(const room::RoomEvent& e) {
    std::lock_guard hold(mutex);
    events.push_back(e);
  }
  bool has_state(const std::string& s) {
    std::lock_guard hold(mutex);
    for (const auto& e : events)
      if (e.kind == room::RoomEvent::Kind::state && e.s == s) return true;
    return false;
  }
};

// Calls pred on the test's own thread about every 20 ms until it holds or the limit passes, so a
// quick answer ends the wait early and a slow machine still has 10 s.
template <typename Pred>
bool eventually(Pred pred, std::chrono::milliseconds limit = 10s) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < until) {
    if (pred()) return true;
    std::this_thread::sleep_for(20ms);
  }
  // One more look after the deadline, for a condition that came true during the last sleep.
  return pred();
}

// Rooms run on four threads that share one io_context, while the test body stays on its own thread
// and blocks in run() until a coroutine is done.
class RelayRoad : public ::testing::Test {
 protected:
  // The guard must exist before the threads start: with no coroutine spawned yet, io_.run() would
  // otherwise return at once and leave nobody to serve run().
  RelayRoad() : work_(io_.get_executor()) {
    for (int i = 0; i < 4; ++i) threads_.emplace_back([this] { io_.run(); });
  }
  ~RelayRoad() override {
    // The threads are joined before any member goes, so no handler runs on a half-destroyed
    // fixture. transports_ is declared last and so is destroyed first, while io_ still exists.
    work_.reset();
    io_.stop();
    for (auto& t : threads_) t.join();
  }

  // Each player has a transport of its own, as each machine would.
  std::shared_ptr<QuicTransport> player(std::vector<std::string> relays, bool direct = true) {
    QuicOptions o;
    o.accept_address = {asio::ip::make_address("127.0.0.1"), 0};
    o.dial_address = {asio::ip::make_address("127.0.0.1"), 0};
    o.relays = std::move(relays);
    o.direct_paths = direct;
    auto t = std::make_shared<QuicTransport>(o);
    // Tests pass *player(...) straight to open(), and that temporary pointer is gone at the end of
    // the statement; this copy keeps the transport alive for the room opened on it.
    transports_.push_back(t);
    return t;
  }

  template <typename T>
  T run(asio::awaitable<T> work) {
    // The future carries back the coroutine's result or its exception, which get() rethrows here.
    // The 60 s cap turns a hang into a failed test.
    auto f = asio::co_spawn(io_, std::move(work), asio::use_future);
    if (f.wait_for(60s) != std::future_status::ready) throw std::runtime_error("timed out");
    return f.get();
  }

  RoomResult open(QuicTransport& t, const std::string& code, bool host, std::shared_ptr<Heard> heard,
                  room::RoomLimits limits = {}) {
    // The sink holds its own share of heard, so events that come after the test has let go of it
    // still have a place to land.
    room::EventSink sink = [heard](const room::RoomEvent& e) { (*heard)(e); };
    return run(room::open_room(t, io_.get_executor(), code, host, sink, limits));
  }

  void close(const std::shared_ptr<Room>& r) { run(room::close_room(r)); }

  asio::io_context io_;
  asio::executor_work_guard<asio::io_context::executor_type> work_;
  std::vector<std::thread> threads_;
  std::vector<std::shared_ptr<QuicTransport>> transports_;
};

TEST_F(RelayRoad, AGuestMeetsTheHostByItsCodeAloneAndTheyGoDirect) {
  LoopbackRelay relay;
  auto host_heard = std::make_shared<Heard>(), guest_heard = std::make_shared<Heard>();
  auto host = open(*player({relay.name()}), "squad", true, host_heard);
  ASSERT_TRUE(host.ok()) << host.error;
  // Readiness is a relay among the host's own addresses.
  auto own = run(own_addresses(*(*host.value)->endpoint));
  EXPECT_NE(std::find(own.begin(), own.end(), "relay " + relay.name()), own.end());

  // The guest's code is in capitals and must still lead to the room opened as "squad".
  auto guest = open(*player({relay.name()}), "SQUAD", false, guest_heard);
  ASSERT_TRUE(guest.ok()) << guest.error;
  room::say(**guest.value, 0, "from the guest");
  room::say(**host.value, 0, "from the host");
  EXPECT_TRUE(eventually([&] { return host_heard->has_state("from the guest"); }));
  EXPECT_TRUE(eventually([&] { return guest_heard->has_state("from the host"); }));
  // Both see each other's loopback address answer probes.
  for (auto* r : {&host, &guest}) {
    EXPECT_TRUE(eventually([&] {
      // There may be no quality to report yet, hence the test of q; the move to a direct path can
      // come some time after joining, so it is polled.
      auto q = room::link_quality(**r->value);
      return q && q->direct;
    }));
  }
  close(*guest.value);
  close(*host.value);
}

TEST_F(RelayRoad, PeersThatDoNotProbeStayOnTheRelayAndStillTalk) {
  LoopbackRelay relay;
  auto host_heard = std::make_shared<Heard>(), guest_heard = std::make_shared<Heard>();
  auto host = open(*player({relay.name()}, false), "relayed", true, host_heard);
  ASSERT_TRUE(host.ok()) << host.error;
  auto guest = open(*player({relay.name()}, false), "relayed", false, guest_heard);
  ASSERT_TRUE(guest.ok()) << guest.error;
  const std::string big(20000, 'x');  // many packets, each inside a relay's forward
  room::say(**guest.value, 0, big);
  room::say(**host.value, 1, "voice");
  EXPECT_TRUE(eventually([&] { return host_heard->has_state(big); }));
  EXPECT_TRUE(eventually([&] { return guest_heard->has_state("voice"); }));
  for (auto* r : {&host, &guest}) {
    auto q = room::link_quality(**r->value);
    ASSERT_TRUE(q);
    EXPECT_FALSE(q->direct);
    EXPECT_GE(q->ms, 0);
  }
  close(*guest.value);
  close(*host.value);
}

TEST_F(RelayRoad, OneGuestDirectAndOneRelayedReadsAsNotDirect) {
  LoopbackRelay relay;
  auto heard = std::make_shared<Heard>();
  auto host = open(*player({relay.name()}), "mixed", true, heard);
  ASSERT_TRUE(host.ok()) << host.error;
  auto straight = open(*player({relay.name()}), "mixed", false, std::make_shared<Heard>());
  ASSERT_TRUE(straight.ok()) << straight.error;
  // Direct must be seen first. Otherwise the check for not direct further down could pass before
  // the first guest's path was confirmed, and would say nothing about the relayed guest.
  EXPECT_TRUE(eventually([&] {
    auto q = room::link_quality(**host.value);
    return q && q->direct;
  }));
  auto relayed = open(*player({relay.name()}, false), "mixed", false, std::make_shared<Heard>());
  ASSERT_TRUE(relayed.ok()) << relayed.error;
  // The host now has one direct and one relayed link, and a single relayed link is enough to make
  // its answer not direct.
  EXPECT_TRUE(eventually([&] {
    auto q = room::link_quality(**host.value);
    return q && !q->direct;
  }));
  // The direct guest's own view has only its direct path (its side may confirm
  // the path a little after the host's).
  EXPECT_TRUE(eventually([&] {
    auto q = room::link_quality(**straight.value);
    return q && q->direct;
  }));
  for (auto* r : {&relayed, &straight, &host}) close(*r->value);
}

TEST_F(RelayRoad, WithNoRelayTheHostIsOfflineAfterTheRelayWait) {
  auto heard = std::make_shared<Heard>();
  const auto start = std::chrono::steady_clock::now();
  auto host = open(*player({dead_relay()}), "lonely", true, heard);  // the game's 12 s
  const auto took = std::chrono::steady_clock::now() - start;
  ASSERT_FALSE(host.ok());
  EXPECT_EQ(host.error, "offline");
  // The host must use up the whole wait before it gives up: the bounds allow 100 ms under the 12 s
  // and 2 s above it.
  EXPECT_GE(took, 11900ms);
  EXPECT_LT(took, 14s);
}

TEST_F(RelayRoad, AGuestWithACodeNobodyHoldsHearsNobodyAfterItsThreeAttempts) {
  LoopbackRelay relay;
  const auto start = std::chrono::steady_clock::now();
  auto guest = open(*player({relay.name()}), "nobodyhere", false, std::make_shared<Heard>());
  const auto took = std::chrono::steady_clock::now() - start;
  ASSERT_FALSE(guest.ok());
  EXPECT_EQ(guest.error, "nobody");
  EXPECT_GE(took, 2100ms);  // three attempts, each followed by its 700 ms pause
  // The ceiling is the 3 x 700 = 2100 ms of pauses plus 27000 ms, which leaves 9 s for each
  // attempt.
  EXPECT_LT(took, 29100ms);
}

TEST_F(RelayRoad, ASecondHostWithTheSameCodeDoesNotTakeTheSquad) {
  LoopbackRelay relay;
  auto first_heard = std::make_shared<Heard>();
  auto first = open(*player({relay.name()}), "taken", true, first_heard);
  ASSERT_TRUE(first.ok()) << first.error;
  // A host's key is derived from the code, and case does not matter, so the second host claims the
  // same id with the same key. It is turned away because the id is held, as the relay's log shows
  // below, and not for a bad signature.
  auto second = open(*player({relay.name()}), "TAKEN", true, std::make_shared<Heard>());
  EXPECT_FALSE(second.ok());
  EXPECT_EQ(second.error, "offline");
  auto guest = open(*player({relay.name()}), "taken", false, std::make_shared<Heard>());
  ASSERT_TRUE(guest.ok()) << guest.error;
  room::say(**guest.value, 0, "still yours");
  EXPECT_TRUE(eventually([&] { return first_heard->has_state("still yours"); }));
  EXPECT_TRUE(relay.logged("held"));
  close(*guest.value);
  close(*first.value);
}

TEST_F(RelayRoad, AForgedRegistrationAndASpoofedForwardAreRefused) {
  LoopbackRelay relay;
  auto heard = std::make_shared<Heard>();
  auto host = open(*player({relay.name()}), "guarded", true, heard);
  ASSERT_TRUE(host.ok()) << host.error;
  const room::EndpointId host_id = (*host.value)->endpoint->id();

  asio::io_context io;
  Udp::socket raw(io, Udp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
  raw.non_blocking(false);
  std::array<std::uint8_t, relay::kMaxDatagram> out{}, in{};
  auto ask = [&](const relay::Message& m) -> std::optional<relay::Message> {
    raw.send_to(asio::buffer(out.data(), relay::write(m, out)), relay.address());
    // Answers come at once on loopback; a second is plenty.
    timeval tv{1, 0};
    setsockopt(raw.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    Udp::endpoint from;
    asio::error_code ec;
    const std::size_t n = raw.receive_from(asio::buffer(in), from, 0, ec);
    if (ec) return std::nullopt;
    return relay::parse({in.data(), n}).message;
  };
  // No answer, or one of another type, counts as not refused, so a check passes on a refusal of
  // the right request for the right reason and on nothing else.
  auto refused = [](const std::optional<relay::Message>& m, relay::Type about, relay::Reason why) {
    const auto* r = m ? std::get_if<relay::Refused>(&*m) : nullptr;
    return r && r->about == about && r->reason == why;
  };

  // A forward from an address that never registered.
  const std::uint8_t junk[] = {0xc0, 1, 2, 3};
  EXPECT_TRUE(refused(ask(relay::Forward{host_id, junk}), relay::Type::forward, relay::Reason::not_registered));

  // A registration for the host's id signed without its key.
  auto challenge = ask(relay::Hello{host_id});
  ASSERT_TRUE(challenge && std::holds_alternative<relay::ChallengeMsg>(*challenge));
  relay::Register forged = relay::make_register(room::random_seed(), room::random_seed(),
                                                std::get<relay::ChallengeMsg>(*challenge).challenge, {});
  // The registration was signed with random seeds, and changing the id afterwards leaves the rest
  // as it was. The challenge is the relay's own, just issued to this socket, so the signature is
  // what is wrong.
  forged.id = host_id;
  EXPECT_TRUE(refused(ask(forged), relay::Type::register_, relay::Reason::signature));

  // The squad is still the host's: a guest meets it through the relay.
  auto guest = open(*player({relay.name()}), "guarded", false, std::make_shared<Heard>());
  ASSERT_TRUE(guest.ok()) << guest.error;
  room::say(**guest.value, 0, "unharmed");
  EXPECT_TRUE(eventually([&] { return heard->has_state("unharmed"); }));
  close(*guest.value);
  close(*host.value);
}

TEST_F(RelayRoad, ASquadOnTheRelayOutlivesTheRelayRestarting) {
  auto relay = std::make_unique<LoopbackRelay>();
  const std::string name = relay->name();
  const auto port = relay->address().port();
  auto host_heard = std::make_shared<Heard>(), guest_heard = std::make_shared<Heard>();
  // Direct paths are off on both sides, so each message depends on the relay; a direct path would
  // carry on without it and hide the restart.
  auto host = open(*player({name}, false), "restart", true, host_heard);
  ASSERT_TRUE(host.ok()) << host.error;
  auto guest = open(*player({name}, false), "restart", false, guest_heard);
  ASSERT_TRUE(guest.ok()) << guest.error;
  room::say(**guest.value, 0, "before");
  ASSERT_TRUE(eventually([&] { return host_heard->has_state("before"); }));

  // A new run knows nobody: the first forwards it refuses make both register again.
  relay.reset();
  // The old relay has to be gone first: assigning make_unique straight over it would build the new
  // server while the old one still held the port. The port stays the same because the players know
  // the relay by it.
  relay = std::make_unique<LoopbackRelay>(port);
  room::say(**guest.value, 0, "after");
  room::say(**host.value, 0, "after too");
  EXPECT_TRUE(eventually([&] { return host_heard->has_state("after"); }));
  EXPECT_TRUE(eventually([&] { return guest_heard->has_state("after too"); }));
  // The new relay began with an empty log, so this line can only come from a registration after
  // the restart.
  EXPECT_TRUE(relay->logged("registered"));
  {
    // The guest's room may still be reporting, so the list is read under its lock. No closed event
    // means the room lived through the restart instead of ending.
    std::lock_guard hold(guest_heard->mutex);
    for (const auto& e : guest_heard->events) EXPECT_NE(e.kind, room::RoomEvent::Kind::closed);
  }
  close(*guest.value);
  close(*host.value);
}

TEST_F(RelayRoad, TwoRelaysMeetAndStillMeetWithTheFirstStopped) {
  LoopbackRelay a, b;
  const std::vector<std::string> both = {a.name(), b.name()};
  auto host_side = player(both);
  {
    auto heard = std::make_shared<Heard>();
    auto host = open(*host_side, "pairs", true, heard);
    ASSERT_TRUE(host.ok()) << host.error;
    auto guest = open(*player(both), "pairs", false, std::make_shared<Heard>());
    ASSERT_TRUE(guest.ok()) << guest.error;
    room::say(**guest.value, 0, "both up");
    EXPECT_TRUE(eventually([&] { return heard->has_state("both up"); }));
    close(*guest.value);
    close(*host.value);
  }
  // Stop the squad's first home relay: host and guest meet on the second.
  const auto home = relay::home_relays(room::public_key(room::host_seed("pairs")), both);
  ASSERT_EQ(home.size(), 2u);
  (home[0] == a.name() ? a : b).stop();
  // Reopened by the same app at once: its registration at the second relay moves to the new room.
  auto heard = std::make_shared<Heard>();
  auto host = open(*host_side, "pairs", true, heard);
  ASSERT_TRUE(host.ok()) << host.error;
  auto guest = open(*player(both), "pairs", false, std::make_shared<Heard>());
  ASSERT_TRUE(guest.ok()) << guest.error;
  room::say(**guest.value, 0, "one down");
  EXPECT_TRUE(eventually([&] { return heard->has_state("one down"); }));
  close(*guest.value);
  close(*host.value);
}

}  // namespace
}  // namespace skarvel::net
