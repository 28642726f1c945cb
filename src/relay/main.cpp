// skarvel-relay --listen ADDR:PORT [--forget SECONDS]
// The relay and address-lookup server squads meet through. It carries sealed
// QUIC datagrams between registered endpoints and keeps no squad state.
// --forget shortens how long a silent endpoint is kept (60 s); endpoints are
// told to renew at a third of it, so tests of what outlasts it run quicker.
#include <charconv>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string_view>

#include "relay/server.h"

int main(int argc, char** argv) {
  using namespace skarvel::relay;
  std::optional<Udp::endpoint> listen;
  Limits limits;
  bool ok = true;
  for (int i = 1; i < argc && ok; ++i) {
    const std::string_view a = argv[i];
    if (a == "--listen" && i + 1 < argc) {
      listen = parse_listen(argv[++i]);
    } else if (a == "--forget" && i + 1 < argc) {
      const std::string_view v = argv[++i];
      unsigned s = 0;
      const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), s);
      // Endpoints renew at most every 5 s, so 15 s is the least that keeps them.
      ok = ec == std::errc{} && end == v.data() + v.size() && s >= 15 && s <= 60;
      limits.forget_after = std::chrono::seconds(s);
      limits.refresh_s = static_cast<std::uint16_t>(s / 3);
    } else {
      ok = false;
    }
  }
  if (!listen || !ok) {
    std::fprintf(stderr,
                 "usage: skarvel-relay --listen ADDR:PORT [--forget SECONDS (15 to 60)]"
                 " (e.g. 0.0.0.0:3478 or [::]:3478)\n");
    return 2;
  }
  auto log = [](const std::string& line) { std::fprintf(stderr, "skarvel-relay: %s\n", line.c_str()); };
  try {
    asio::io_context io;
    Server server(io, *listen, limits, log);
    asio::signal_set signals(io, SIGTERM, SIGINT);
    signals.async_wait([&](const asio::error_code& ec, int) {
      if (!ec) server.stop();
    });
    const auto at = server.local();
    // The bound address on stdout, so that whoever started us with port 0 learns the port.
    std::printf("listening on %s\n", to_text(to_address(at)).c_str());
    std::fflush(stdout);
    io.run();
    log("stopped");
    return 0;
  } catch (const std::exception& e) {
    log(std::string("cannot run: ") + e.what());
    return 1;
  }
}
