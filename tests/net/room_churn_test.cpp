// Squad rooms over QUIC on loopback, opened and closed many at once: hosts
// closed while their guests dial, guests closed while they join, endpoints
// closed twice or dropped with a dial or an accept still in flight. Every
// open and close must finish and the transport must still carry a room
// afterwards; what goes wrong here is an object's lifetime, so the address and
// thread sanitizer builds are where these tests earn their keep.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "net/quic_transport.h"
#include "room/identity.h"
#include "room/open.h"
#include "room/operations.h"

namespace skarvel::net {
namespace {

using namespace std::chrono_literals;
using room::Room;
using RoomResult = room::Result<std::shared_ptr<Room>>;

// Eight squads at a time, each with a host and two guests.
constexpr int kSquads = 8;
constexpr int kGuests = 2;
constexpr int kRounds = 6;

class Churn : public ::testing::Test {
 protected:
  Churn() : work_(io_.get_executor()), transport_(loopback()) {
    for (int i = 0; i < 4; ++i) threads_.emplace_back([this] { io_.run(); });
    limits_.relay_wait = 1s;
    limits_.dial_attempts = 2;
    limits_.dial_timeout = 400ms;
    limits_.dial_pause = 5ms;
    limits_.settle_wait = 20ms;
  }
  ~Churn() override {
    work_.reset();
    io_.stop();
    for (auto& t : threads_) t.join();
  }

  static QuicOptions loopback() {
    QuicOptions o;
    o.accept_address = {asio::ip::make_address("127.0.0.1"), 0};
    o.dial_address = {asio::ip::make_address("127.0.0.1"), 0};
    return o;
  }

  template <typename T>
  T run(asio::awaitable<T> work) {
    auto f = asio::co_spawn(io_, std::move(work), asio::use_future);
    if (f.wait_for(60s) != std::future_status::ready) throw std::runtime_error("timed out");
    return f.get();
  }

  asio::awaitable<RoomResult> open(std::string code, bool host, room::EventSink events = {}) {
    auto r = co_await room::open_room(transport_, io_.get_executor(), code, host, std::move(events), limits_);
    if (r.ok() && host) transport_.addresses().set((*r.value)->endpoint->id(), *local_address(*(*r.value)->endpoint));
    co_return r;
  }

  // A guest that joins, says something and closes, or is closed by its
  // host going first: either way it ends.
  asio::awaitable<int> guest(std::string code, int n) {
    auto r = co_await open(code, false);
    if (!r.ok()) co_return 0;
    auto g = *r.value;
    room::say(*g, 0, "guest " + std::to_string(n));
    room::say(*g, 1, std::string(1000, 'g'));
    // Every other guest leaves its room to be dropped without a close.
    if (n % 2 == 0) co_await room::close_room(g);
    co_return 1;
  }

  // A host that lets its guests dial, talks over them and closes while some
  // are still joining.
  asio::awaitable<int> squad(std::string code, int round) {
    auto h = co_await open(code, true);
    if (!h.ok()) co_return 0;
    auto host = *h.value;
    std::vector<std::future<int>> guests;
    for (int i = 0; i < kGuests; ++i) guests.push_back(asio::co_spawn(io_, guest(code, i), asio::use_future));
    for (int i = 0; i < 20; ++i) {
      room::say(*host, i % 2, "host " + std::to_string(i));
      co_await room::sleep_for(std::chrono::milliseconds(1 + (round + i) % 3));
    }
    // Two closes at once, and a third once both have begun.
    asio::co_spawn(io_, room::close_room(host), asio::detached);
    co_await room::close_room(host);
    co_await host->endpoint->close();
    int joined = 0;
    for (auto& g : guests) {
      while (g.wait_for(0s) != std::future_status::ready) co_await room::sleep_for(5ms);
      joined += g.get();
    }
    co_return joined;
  }

  asio::io_context io_;
  asio::executor_work_guard<asio::io_context::executor_type> work_;
  std::vector<std::thread> threads_;
  QuicTransport transport_;
  room::RoomLimits limits_;
};

std::string code_of(int round, int squad) {
  std::string code = "churn";
  code += static_cast<char>('a' + round);
  code += static_cast<char>('a' + squad);
  return code;
}

TEST_F(Churn, RoomsOpenedAndClosedAtOnceAllFinishAndTheTransportCarriesOn) {
  int joined = 0;
  for (int round = 0; round < kRounds; ++round) {
    std::vector<std::future<int>> squads;
    for (int s = 0; s < kSquads; ++s)
      squads.push_back(asio::co_spawn(io_, squad(code_of(round, s), round), asio::use_future));
    for (auto& f : squads) {
      ASSERT_EQ(f.wait_for(60s), std::future_status::ready) << "round " << round;
      joined += f.get();
    }
  }
  // Not every guest gets in before its host goes, but most must, or the
  // churn never reached the links at all.
  EXPECT_GT(joined, kRounds * kSquads * kGuests / 4);

  // A squad opened afterwards still meets and talks.
  std::promise<std::string> heard;
  std::atomic<bool> once{false};
  auto h = run(open("afterwards", true, [&](const room::RoomEvent& e) {
    if (e.kind == room::RoomEvent::Kind::state && !once.exchange(true)) heard.set_value(e.s);
  }));
  ASSERT_TRUE(h.ok()) << h.error;
  auto g = run(open("afterwards", false));
  ASSERT_TRUE(g.ok()) << g.error;
  room::say(**g.value, 0, "still here");
  auto text = heard.get_future();
  ASSERT_EQ(text.wait_for(10s), std::future_status::ready);
  EXPECT_EQ(text.get(), "still here");
  run(room::close_room(*g.value));
  run(room::close_room(*h.value));
}

// The endpoint handles alone, with nothing between a call and the drop of
// the last handle: closes after closes, drops during a dial and an accept.
TEST_F(Churn, EndpointsDroppedWithWorkInFlightEndCleanly) {
  auto bind = [&](bool accepts, std::uint8_t key) {
    room::EndpointOptions o;
    o.secret.fill(key);
    o.alpns = {room::room_alpn};
    o.accepts = accepts;
    auto r = run(transport_.bind(io_.get_executor(), o));
    if (!r.ok()) throw std::runtime_error(r.error);
    auto e = *r.value;
    if (accepts) transport_.addresses().set(e->id(), *local_address(*e));
    return e;
  };
  for (int i = 0; i < 40; ++i) {
    auto host = bind(true, static_cast<std::uint8_t>(1 + i % 7));
    auto guest = bind(false, 100);
    const auto target = host->id();
    // An accept and a dial in flight, the host's handle dropped at once.
    asio::co_spawn(io_, [host]() -> asio::awaitable<void> { co_await host->accept(); }, asio::detached);
    auto dial = asio::co_spawn(
        io_, [guest, target]() -> asio::awaitable<bool> { co_return (co_await guest->connect(target, room::room_alpn, 300ms)).ok(); },
        asio::use_future);
    switch (i % 4) {
      case 0: run(host->close()); break;  // closed, then dropped below
      case 1: asio::co_spawn(io_, host->close(), asio::detached); break;
      case 2: run(host->close()); run(host->close()); break;
      default: break;  // dropped open
    }
    host.reset();
    if (i % 3 == 0) run(guest->close());
    guest.reset();
    ASSERT_EQ(dial.wait_for(10s), std::future_status::ready) << "dial " << i;
    dial.get();
  }
}

}  // namespace
}  // namespace skarvel::net
