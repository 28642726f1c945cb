// skarvel-relay --listen ADDR:PORT
// The relay and address-lookup server squads meet through. It carries sealed
// QUIC datagrams between registered endpoints and keeps no squad state.
#include <cstdio>
#include <cstring>
#include <exception>
#include <string_view>

#include "relay/server.h"

int main(int argc, char** argv) {
  using namespace skarvel::relay;
  std::optional<Udp::endpoint> listen;
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (a == "--listen" && i + 1 < argc) listen = parse_listen(argv[++i]);
    else listen.reset(), i = argc;
  }
  if (!listen) {
    std::fprintf(stderr, "usage: skarvel-relay --listen ADDR:PORT (e.g. 0.0.0.0:3478 or [::]:3478)\n");
    return 2;
  }
  auto log = [](const std::string& line) { std::fprintf(stderr, "skarvel-relay: %s\n", line.c_str()); };
  try {
    asio::io_context io;
    Server server(io, *listen, Limits{}, log);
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
