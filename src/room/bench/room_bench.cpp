// Figures of a squad room over the in-memory transport, all four members in
// this one process: the latency from room_say on one guest to the state event
// on another (through the host), and the CPU time while every member sends
// 28 states a second of 3.7 KB. Prints the figures; asserts nothing.
#include "room/identity.h"
#include "room/memory_transport.h"
#include "room/open.h"
#include "room/operations.h"

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

using namespace skarvel::room;
using Clock = std::chrono::steady_clock;

namespace {

double cpu_seconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

struct Member {
  std::shared_ptr<Room> room;
  std::mutex mutex;
  std::vector<double> latencies_us;  // of the timed messages this member heard
  std::atomic<long> heard{0};
};

}  // namespace

int main(int argc, char** argv) {
  const int samples = argc > 1 ? std::atoi(argv[1]) : 2000;
  const double load_seconds = argc > 2 ? std::atof(argv[2]) : 5.0;

  asio::io_context io;
  auto guard = asio::make_work_guard(io);
  std::vector<std::thread> pool;
  for (int i = 0; i < 4; ++i) pool.emplace_back([&] { io.run(); });

  auto net = MemoryNetwork::create();
  Member members[4];
  for (int i = 0; i < 4; ++i) {
    Member& m = members[i];
    EventSink sink = [&m](const RoomEvent& e) {
      if (e.kind != RoomEvent::Kind::state) return;
      if (e.s.size() > 1 && e.s[0] == 't') {
        const auto sent = std::strtoll(e.s.c_str() + 1, nullptr, 10);
        const auto now = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
        std::lock_guard hold(m.mutex);
        m.latencies_us.push_back((now - sent) / 1e3);
      }
      m.heard++;  // after the sample is in, so the reader may copy it
    };
    auto r = asio::co_spawn(io, open_room(*net, io.get_executor(), "benchmark", i == 0, sink), asio::use_future).get();
    if (!r.ok()) {
      std::fprintf(stderr, "room_bench: open failed: %s\n", r.error.c_str());
      return 1;
    }
    m.room = *r.value;
  }

  // Latency: guest 1 says, guest 2 hears, one message at a time.
  for (int i = 0; i < samples; ++i) {
    const long before = members[2].heard.load();
    const auto now = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
    say(*members[1].room, 0, "t" + std::to_string(now));
    while (members[2].heard.load() == before) std::this_thread::yield();
  }
  std::vector<double> lat;
  {
    std::lock_guard hold(members[2].mutex);
    lat = members[2].latencies_us;
  }
  std::sort(lat.begin(), lat.end());
  std::printf("transport: in-memory (every member in this process)\n");
  std::printf("say -> state through the host: median %.1f us, p99 %.1f us (%zu samples)\n", lat[lat.size() / 2],
              lat[lat.size() * 99 / 100], lat.size());

  // Load: four members, 28 states a second each, 3.7 KB of text.
  const std::string body(3700, 'x');
  long heard_before = 0;
  for (auto& m : members) heard_before += m.heard.load();
  const double cpu0 = cpu_seconds();
  const auto start = Clock::now();
  const auto period = std::chrono::nanoseconds(1'000'000'000 / 28);
  long sent = 0;
  for (auto next = start; Clock::now() - start < std::chrono::duration<double>(load_seconds); next += period) {
    std::this_thread::sleep_until(next);
    for (auto& m : members) say(*m.room, 0, body), ++sent;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const double cpu = cpu_seconds() - cpu0;
  const double wall = std::chrono::duration<double>(Clock::now() - start).count();
  long heard = -heard_before;
  for (auto& m : members) heard += m.heard.load();
  std::printf("load: 4 members x 28 states/s x 3.7 KB for %.1f s: %ld sent, %ld state events (of %ld before coalescing)\n",
              wall, sent, heard, 3 * sent);
  std::printf("CPU of the whole process (host and three guests): %.3f s, %.1f %% of one core\n", cpu,
              100.0 * cpu / wall);

  for (auto& m : members) asio::co_spawn(io, close_room(m.room), asio::use_future).get();
  guard.reset();
  io.stop();
  for (auto& t : pool) t.join();
  return 0;
}
