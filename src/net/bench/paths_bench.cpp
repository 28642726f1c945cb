// Figures for tools/bench-paths.sh; prints, asserts nothing. A guest and its
// host on loopback bounce a short message back and forth through their rooms:
// over bare QUIC to a known address, over a path found through a relay and
// confirmed direct, and through the relay all the way. Each figure is the
// median round trip of the room's messages and QUIC's own smoothed round
// trip, with the relay's paths also as ratios to the bare one of the same run.
//
//   skarvel_paths_bench [round trips per path]
#include <algorithm>
#include <chrono>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "net/quic_transport.h"
#include "relay/server.h"
#include "room/open.h"
#include "room/operations.h"

namespace {

using namespace skarvel;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Texts a room's page heard, one at a time.
struct Inbox {
  std::mutex mutex;
  std::condition_variable cv;
  std::deque<std::string> texts;
  void put(const room::RoomEvent& e) {
    if (e.kind != room::RoomEvent::Kind::state) return;
    std::lock_guard hold(mutex);
    texts.push_back(e.s);
    cv.notify_all();
  }
  bool take(std::string& out, std::chrono::milliseconds limit) {
    std::unique_lock hold(mutex);
    if (!cv.wait_for(hold, limit, [&] { return !texts.empty(); })) return false;
    out = std::move(texts.front());
    texts.pop_front();
    return true;
  }
};

struct Figure {
  double median_ms = 0, quic_ms = 0;
  bool direct = false;
  bool ok = false;
};

class Bench {
 public:
  Bench() : work_(io_.get_executor()) {
    for (int i = 0; i < 4; ++i) threads_.emplace_back([this] { io_.run(); });
  }
  ~Bench() {
    work_.reset();
    io_.stop();
    for (auto& t : threads_) t.join();
  }

  template <typename T>
  T run(asio::awaitable<T> work) {
    return asio::co_spawn(io_, std::move(work), asio::use_future).get();
  }

  // mode 0: bare QUIC by address; 1: found through the relay, then direct; 2: through the relay only.
  Figure measure(int mode, const std::string& relay, int rounds) {
    net::QuicOptions o;
    o.accept_address = o.dial_address = {asio::ip::make_address("127.0.0.1"), 0};
    if (mode > 0) o.relays = {relay};
    o.direct_paths = mode == 1;
    net::QuicTransport host_side(o), guest_side(o);
    const std::string code = std::string("bench") + static_cast<char>('a' + mode);

    auto host_in = std::make_shared<Inbox>(), guest_in = std::make_shared<Inbox>();
    auto host = run(room::open_room(host_side, io_.get_executor(), code, true,
                                    [host_in](const room::RoomEvent& e) { host_in->put(e); }));
    Figure f;
    if (!host.ok()) return f;
    if (mode == 0) guest_side.addresses().set((*host.value)->endpoint->id(), *net::local_address(*(*host.value)->endpoint));
    auto guest = run(room::open_room(guest_side, io_.get_executor(), code, false,
                                     [guest_in](const room::RoomEvent& e) { guest_in->put(e); }));
    if (!guest.ok()) {
      run(room::close_room(*host.value));
      return f;
    }
    auto& g = **guest.value;
    auto& h = **host.value;
    if (mode == 1) {
      const auto until = Clock::now() + 10s;
      while (Clock::now() < until) {
        auto q = room::link_quality(g);
        if (q && q->direct) break;
        std::this_thread::sleep_for(10ms);
      }
    }
    // The host answers each message it hears.
    std::atomic<bool> done{false};
    std::thread echo([&] {
      std::string text;
      while (!done)
        if (host_in->take(text, 100ms)) room::say(h, 0, "re " + text);
    });
    std::vector<double> ms;
    bool lost = false;
    for (int i = -20; i < rounds && !lost; ++i) {  // the first twenty warm up
      const auto sent = Clock::now();
      room::say(g, 0, "ping " + std::to_string(i));
      std::string back;
      lost = !guest_in->take(back, 5s);
      if (i >= 0 && !lost) ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
    }
    done = true;
    echo.join();
    if (!ms.empty()) {
      std::sort(ms.begin(), ms.end());
      f.median_ms = ms[ms.size() / 2];
      f.ok = !lost;
    }
    {
      std::lock_guard hold(g.peers_mutex);
      if (!g.peers.empty())
        if (auto p = g.peers.begin()->second.connection().path()) {
          f.quic_ms = std::chrono::duration<double, std::milli>(p->rtt).count();
          f.direct = p->direct;
        }
    }
    run(room::close_room(*guest.value));
    run(room::close_room(*host.value));
    return f;
  }

 private:
  asio::io_context io_;
  asio::executor_work_guard<asio::io_context::executor_type> work_;
  std::vector<std::thread> threads_;
};

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::clamp(std::atoi(argv[1]), 10, 100000) : 500;
  asio::io_context relay_io;
  relay::Server server(relay_io, relay::Udp::endpoint(asio::ip::make_address("127.0.0.1"), 0), relay::Limits{},
                       [](const std::string&) {});
  std::thread relay_thread([&] { relay_io.run(); });
  const std::string relay = "127.0.0.1:" + std::to_string(server.local().port());

  Bench bench;
  const char* names[] = {"bare QUIC", "direct via relay lookup", "through the relay"};
  Figure f[3];
  for (int mode = 0; mode < 3; ++mode) f[mode] = bench.measure(mode, relay, rounds);

  std::printf("round trips on loopback, %d messages each, median of the room's messages (QUIC smoothed RTT)\n", rounds);
  for (int mode = 0; mode < 3; ++mode) {
    if (!f[mode].ok) {
      std::printf("  %-24s failed\n", names[mode]);
      continue;
    }
    std::printf("  %-24s %7.3f ms (%6.3f ms)  path %s", names[mode], f[mode].median_ms, f[mode].quic_ms,
                f[mode].direct ? "direct" : "relayed");
    if (mode > 0 && f[0].ok && f[0].median_ms > 0)
      std::printf("  x%.2f of bare", f[mode].median_ms / f[0].median_ms);
    std::printf("\n");
  }

  asio::post(relay_io, [&] { server.stop(); });
  relay_io.stop();
  relay_thread.join();
  return 0;
}
