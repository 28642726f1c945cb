// The shell on the rooms stress page. Rooms run over QUIC on loopback, and
// every host this app binds is entered in the transport's address book, so
// guests of this one process find it by id. Beside the one room that the room
// commands hold, the page may open rooms of its own through fixture commands:
// hosts and guests of one app then meet, many at a time.
#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/use_future.hpp>

#include <atomic>
#include <future>
#include <iostream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "net/quic_transport.h"
#include "room/open.h"
#include "room/operations.h"
#include "startup.h"

namespace {

using skarvel::Answer;
using skarvel::Json;
namespace room = skarvel::room;
namespace net = skarvel::net;
using namespace std::chrono_literals;

// QUIC bound to 127.0.0.1, each accepting endpoint listed under its id.
class LoopbackTransport : public room::Transport {
 public:
  LoopbackTransport() : quic_(options()) {}

  asio::awaitable<room::Result<std::shared_ptr<room::Endpoint>>> bind(asio::any_io_executor executor,
                                                                      room::EndpointOptions o) override {
    const bool accepts = o.accepts;
    auto bound = co_await quic_.bind(std::move(executor), std::move(o));
    if (bound.ok() && accepts) {
      if (auto at = net::local_address(**bound.value)) quic_.addresses().set((*bound.value)->id(), *at);
    }
    co_return bound;
  }

 private:
  static net::QuicOptions options() {
    net::QuicOptions o;
    o.accept_address = {asio::ip::make_address("127.0.0.1"), 0};
    o.dial_address = {asio::ip::make_address("127.0.0.1"), 0};
    return o;
  }
  net::QuicTransport quic_;
};

// Short limits: a guest whose host has gone learns it in well under a second.
room::RoomLimits stress_limits() {
  room::RoomLimits l;
  l.relay_wait = 1s;
  l.dial_attempts = 2;
  l.dial_timeout = 500ms;
  l.dial_pause = 20ms;
  l.settle_wait = 30ms;
  return l;
}

// What the fixture commands share: the loopback setup and the page's own rooms.
struct Fixture {
  std::shared_ptr<const room::RoomSetup> setup = std::make_shared<const room::RoomSetup>(
      room::RoomSetup{std::make_shared<LoopbackTransport>(), stress_limits()});
  std::mutex mutex;
  std::vector<std::shared_ptr<room::Room>> rooms;  // under mutex
  std::atomic<long> heard{0};                      // states the page's own rooms received
};

// Opens one room per code; answers each one's id or error, in order.
asio::awaitable<void> open_rooms(std::shared_ptr<Fixture> f, std::vector<std::string> codes, bool host,
                                 skarvel::Responder respond) {
  auto executor = co_await asio::this_coro::executor;
  room::EventSink sink = [f](const room::RoomEvent& e) {
    if (e.kind == room::RoomEvent::Kind::state) f->heard.fetch_add(1);
  };
  std::vector<std::future<room::Result<std::shared_ptr<room::Room>>>> pending;
  for (const auto& code : codes)
    pending.push_back(asio::co_spawn(
        executor, room::open_room(*f->setup->transport, executor, code, host, sink, f->setup->limits),
        asio::use_future));
  Json answers = Json::array();
  for (auto& p : pending) {
    // Every open ends by its own time limits; poll without holding a worker thread.
    while (p.wait_for(0s) != std::future_status::ready) co_await room::sleep_for(5ms);
    auto opened = p.get();
    if (!opened.ok()) {
      answers.push_back({{"error", opened.error}});
      continue;
    }
    auto r = *opened.value;
    room::say(*r, 0, "fixture " + r->me);
    {
      std::lock_guard hold(f->mutex);
      f->rooms.push_back(r);
    }
    answers.push_back({{"ok", r->me}});
  }
  respond(Answer::value_of(std::move(answers)));
}

asio::awaitable<void> close_rooms(std::shared_ptr<Fixture> f, skarvel::Responder respond) {
  std::vector<std::shared_ptr<room::Room>> rooms;
  {
    std::lock_guard hold(f->mutex);
    rooms.swap(f->rooms);
  }
  for (auto& r : rooms) co_await room::close_room(r);
  respond(Answer::value_of(static_cast<int>(rooms.size())));
}

bool stress_dispatch(const std::shared_ptr<Fixture>& f, skarvel::CommandContext& context, skarvel::Call&& call) {
  if (call.command == "fixture_report") {
    std::cout << "fixture-report " << call.args.dump(-1, ' ', false, Json::error_handler_t::replace) << std::endl;
    call.respond(Answer::null());
    return true;
  }
  if (call.command == "fixture_loopback") {
    // Before the page's first room command; every later one reads it under the room lock.
    context.app.room_setup = f->setup;
    call.respond(Answer::null());
    return true;
  }
  if (call.command == "fixture_rooms_open") {
    std::vector<std::string> codes;
    const auto list = call.args.find("codes");
    if (list != call.args.end() && list->is_array())
      for (const auto& c : *list)
        if (c.is_string() && codes.size() < 16) codes.push_back(c.get<std::string>());
    const bool host = call.args.value("host", false);
    asio::co_spawn(context.runtime, open_rooms(f, std::move(codes), host, std::move(call.respond)), asio::detached);
    return true;
  }
  if (call.command == "fixture_rooms_close") {
    asio::co_spawn(context.runtime, close_rooms(f, std::move(call.respond)), asio::detached);
    return true;
  }
  if (call.command == "fixture_heard") {
    call.respond(Answer::value_of(f->heard.load()));
    return true;
  }
  return skarvel::dispatch_command(context, std::move(call));
}

}  // namespace

int main() {
  auto fixture = std::make_shared<Fixture>();
  return skarvel::start([fixture](skarvel::CommandContext& context, skarvel::Call&& call) {
    return stress_dispatch(fixture, context, std::move(call));
  });
}
