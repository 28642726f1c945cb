// Figures for tools/bench-relay.sh; prints, asserts nothing.
//   core: the relay's rules alone, datagrams of squads at full load handed in
//         one after another on one thread;
//   udp:  the relay server on its own thread and socket on loopback, endpoints
//         on other loopback addresses sending as fast as they can.
// A squad of four at full load, relayed through its host: to each guest the
// other three members' presence (28 a second of 3.7 KB, in datagrams of 1,200
// bytes) and voice, and each guest's own state and acknowledgements up.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "relay/client.h"
#include "relay/relay.h"
#include "relay/server.h"

using namespace skarvel::relay;
using namespace std::chrono_literals;

namespace {

constexpr int kTicks = 28;  // a second of sends
// Per tick, per squad: host to each of three guests 12 of 1,200 bytes and 6 of voice; each guest 4 up.
constexpr int kPerTick = 3 * (12 + 6) + 3 * 4;
// A tick is 3 * 18 + 3 * 4 = 66 datagrams, and 66 * 28 makes 1,848 a second. Both reports divide
// their measured rate by this to get squads per core.
constexpr double kSquadRate = kPerTick * kTicks;

// The salt keeps a member's id seed apart from its instance seed. Only the low 16 bits of n are
// used, so seeds would repeat from 65,536 members on; the largest run here has 8,000.
Seed seed_of(int n, int salt) {
  Seed s{};
  s[0] = static_cast<std::uint8_t>(n), s[1] = static_cast<std::uint8_t>(n >> 8), s[2] = static_cast<std::uint8_t>(salt);
  return s;
}

// The relay keeps its rate buckets per IP, so members need different IPs and not just different
// ports. For example, 8000 gives 10.0.31.64.
Address at(int n) {
  Address a;
  a.ip = {10, static_cast<std::uint8_t>(n >> 16), static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n)};
  a.port = 4000;
  return a;
}

// Runs on two clocks: the relay is handed a simulated one that moves a second per 28 ticks, so its
// rates and lifetimes see a normal load, while the real clock measures the cost.
void core(int squads, double seconds) {
  Limits limits;
  Relay relay(Relay::Secret{}, limits, [](const std::string&) {});
  Clock::time_point now = Clock::time_point{} + 100s;
  struct Member {
    Address address;
    Id id;
  };
  std::vector<Member> members;
  for (int m = 0; m < squads * 4; ++m) {
    const Address a = at(m + 1);
    std::vector<std::uint8_t> last;
    // The client's send lands in last, which stands in for the network. Both registration steps
    // happen before the next member is made, so the reference captured here does not outlive the
    // loop body.
    Client c(seed_of(m, 1), seed_of(m, 2), [&](std::span<const std::uint8_t> b) { last.assign(b.begin(), b.end()); });
    c.start(now);
    for (int step = 0; step < 2 && !last.empty(); ++step) {
      // Copied because on_datagram() may send the next request, overwriting last while the loop is
      // still working. Step 0 trades the hello for a challenge, step 1 the registration for its
      // confirmation.
      auto b = last;
      last.clear();
      if (auto out = relay.handle(a, b, now)) (void)c.on_datagram(out->bytes, now);
    }
    members.push_back({a, c.id()});
  }
  // Indexed by the target member: big[m] is a forward addressed to m, whoever sends it. They are
  // built before timing starts, so the loop below measures the relay and not the writing.
  std::vector<std::vector<std::uint8_t>> big(members.size()), small(members.size());
  for (std::size_t m = 0; m < members.size(); ++m) {
    big[m].resize(kMaxDatagram), small[m].resize(kMaxDatagram);
    const std::vector<std::uint8_t> full(1200, 0x40), voice(160, 0x40);
    big[m].resize(write(Forward{members[m].id, full}, big[m]));
    small[m].resize(write(Forward{members[m].id, voice}, small[m]));
  }
  long handled = 0, carried = 0;
  const auto start = Clock::now();
  double spent = 0;
  // The real clock is read once per simulated second, which keeps its cost out of the figure. With
  // 2,000 squads one pass is 3,696,000 datagrams, so a run can last longer than asked.
  while (spent < seconds) {
    for (int tick = 0; tick < kTicks; ++tick) {
      now += 1000000us / kTicks;
      for (int s = 0; s < squads; ++s) {
        const int host = s * 4;
        for (int g = 1; g <= 3; ++g) {
          for (int k = 0; k < 12; ++k, ++handled) carried += relay.handle(members[host].address, big[host + g], now).has_value();
          for (int k = 0; k < 6; ++k, ++handled) carried += relay.handle(members[host].address, small[host + g], now).has_value();
          for (int k = 0; k < 4; ++k, ++handled) carried += relay.handle(members[host + g].address, big[host], now).has_value();
        }
      }
      // Sweeping is part of the measured time. Members send in every tick, so none of those
      // registered falls silent.
      relay.sweep(now);
    }
    spent = std::chrono::duration<double>(Clock::now() - start).count();
  }
  // At 1,848,000 datagrams a second, for example, this reports 541 ns each and 1,000 squads.
  const double rate = handled / spent;
  std::printf("core  %d squads: %.0f datagrams/s on one thread (%.0f ns each), %.1f%% carried; "
              "%.0f squads of four at full load per core\n",
              squads, rate, 1e9 / rate, 100.0 * carried / handled, rate / kSquadRate);
}

int udp_socket(int host_byte) {
  const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_in me{};
  me.sin_family = AF_INET;
  me.sin_addr.s_addr = htonl(0x7f000000u | static_cast<unsigned>(host_byte));
  if (::bind(fd, reinterpret_cast<sockaddr*>(&me), sizeof me) != 0) std::perror("bind");
  int size = 4 << 20;
  ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
  // The 200 ms timeout lets a receiving thread notice the stop flag when nothing arrives, and
  // keeps a lost answer from blocking registration for good.
  timeval tv{0, 200000};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  return fd;
}

void udp(int pairs, double seconds) {
  Limits limits;
  // Measures the core, not the rates: these allow everything.
  limits.datagrams = limits.forward_bytes = limits.registers = limits.lookups = Rate{1e12, 1e12};
  asio::io_context io;
  // Port 0 lets the system choose; the port is read back below, before any endpoint needs it.
  Server server(io, *parse_listen("127.0.0.1:0"), limits, [](const std::string&) {});
  sockaddr_in relay{};
  relay.sin_family = AF_INET;
  relay.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  relay.sin_port = htons(server.local().port());
  std::thread relay_thread([&] { io.run(); });

  struct End {
    int fd;
    std::unique_ptr<Client> client;
  };
  std::vector<End> ends;
  for (int i = 0; i < pairs * 2; ++i) {
    End e{udp_socket(2 + i), nullptr};
    // The socket is captured by value because e is moved into the vector later; relay is captured
    // by reference and lives until this function returns.
    e.client = std::make_unique<Client>(seed_of(i, 7), seed_of(i, 8), [fd = e.fd, &relay](std::span<const std::uint8_t> b) {
      ::sendto(fd, b.data(), b.size(), 0, reinterpret_cast<const sockaddr*>(&relay), sizeof relay);
    });
    e.client->start(Clock::now());
    std::uint8_t buf[kMaxDatagram];
    // Two answers complete a registration, the challenge and the confirmation. tick() is never
    // called here, so nothing is retried or renewed: keep runs shorter than the time the relay
    // remembers a silent endpoint, as receivers send nothing after this.
    for (int step = 0; step < 2; ++step) {
      const ssize_t n = ::recv(e.fd, buf, sizeof buf, 0);
      if (n > 0) (void)e.client->on_datagram(std::span<const std::uint8_t>(buf, static_cast<std::size_t>(n)), Clock::now());
    }
    if (e.client->state() != Client::State::registered) std::fprintf(stderr, "endpoint %d did not register\n", i);
    ends.push_back(std::move(e));
  }
  std::atomic<bool> stop{false};
  std::atomic<long> got{0}, sent{0};
  std::vector<std::thread> threads;
  for (int p = 0; p < pairs; ++p) {
    threads.emplace_back([&, p] {
      std::vector<std::uint8_t> b(kMaxDatagram);
      const std::vector<std::uint8_t> full(1200, 0x40);
      // Wrapped once and sent over and over: 34 bytes of header and 1,200 of payload make the
      // 1,234 in the report.
      b.resize(ends[2 * p].client->wrap(ends[2 * p + 1].client->id(), full, b));
      long n = 0;
      while (!stop) {
        for (int k = 0; k < 64; ++k, ++n)
          ::sendto(ends[2 * p].fd, b.data(), b.size(), 0, reinterpret_cast<const sockaddr*>(&relay), sizeof relay);
        std::this_thread::yield();
      }
      // Counted locally and added once at the end, so threads do not contend for the shared
      // counter while measuring.
      sent += n;
    });
    threads.emplace_back([&, p] {
      std::uint8_t buf[kMaxDatagram];
      long n = 0;
      while (!stop)
        if (::recv(ends[2 * p + 1].fd, buf, sizeof buf, 0) > 0) ++n;
      got += n;
    });
  }
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  stop = true;
  // Senders and receivers end first, while the relay still runs; the sockets are closed last, when
  // no thread uses them.
  for (auto& t : threads) t.join();
  server.stop();
  relay_thread.join();
  for (auto& e : ends) ::close(e.fd);
  const double rate = got / seconds;
  std::printf("udp   %d senders: %.0f datagrams/s of 1,234 bytes carried (%.0f%% of those sent); "
              "%.0f squads of four at full load per relay core\n",
              pairs, rate, 100.0 * got / std::max(1L, sent.load()), rate / kSquadRate);
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 3;
  std::printf("a squad at full load: %.0f datagrams/s through its relay\n", kSquadRate);
  // From 4 to 8,000 registered ids, to show how the cost per datagram changes with the size of the
  // relay's tables.
  for (int squads : {1, 100, 2000}) core(squads, seconds);
  udp(4, seconds);
  return 0;
}
