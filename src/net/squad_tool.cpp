// skarvel_squad: opens a squad room over QUIC from the command line, for tests
// and for people debugging a squad.
//
//   skarvel_squad host CODE [--listen ADDR:PORT] [--relay HOST:PORT]... [--no-direct] [--wait SECONDS]
//   skarvel_squad guest CODE (--connect ADDR:PORT | --relay HOST:PORT...) [--listen ADDR:PORT] [--no-direct]
//   skarvel_squad probe CODE (--connect ADDR:PORT | --relay HOST:PORT...) [--alpn ID]
//
// With --relay (given once per relay, in the list's order) the host registers
// at its home relays and a guest finds the host by its id alone; --no-direct
// keeps relayed peers on the relay. --wait shortens the host's relay wait.
// A room member reads lines from standard input: "<ch> <text>" says the text
// on channel ch (0, or 1 for any other number), "/how" asks for the link
// quality, "/addresses" for the endpoint's own addresses, "/dropped" for the
// counts of datagrams its path layer dropped, "/close" (or the end of input)
// closes the room. It prints one JSON
// object per line: {"k":"open","me":..,"id":..,"port":..} once open (id: the endpoint's whole id), then the room's
// events ({"k":"state"|"left"|"closed",..}), {"k":"how",..} answers, and
// {"k":"error","error":..} when opening fails (exit status 1).
// probe dials the host's id once with the given ALPN identifier and prints
// {"k":"probe","ok":..,"error":..}: is the host there, and is it who the code says.
#include <nlohmann/json.hpp>

#include <charconv>
#include <cstdio>
#include <future>
#include <iostream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "net/quic_transport.h"
#include "room/identity.h"
#include "room/open.h"
#include "room/operations.h"

namespace {

using namespace skarvel;
using Json = nlohmann::ordered_json;

struct Args {
  std::string mode, code;
  std::optional<net::Udp::endpoint> listen, connect;
  std::vector<std::string> relays;
  bool direct = true;
  std::optional<double> wait_s;
  std::string alpn = room::room_alpn;
};

std::optional<net::Udp::endpoint> parse_address(const std::string& text) {
  const auto colon = text.rfind(':');
  if (colon == std::string::npos) return std::nullopt;
  std::string host = text.substr(0, colon);
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  unsigned port = 0;
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data() + colon + 1, end, port);
  if (ec != std::errc() || p != end || port > 65535) return std::nullopt;
  asio::error_code aec;
  auto address = asio::ip::make_address(host, aec);
  if (aec) return std::nullopt;
  return net::Udp::endpoint(address, static_cast<unsigned short>(port));
}

std::optional<Args> parse(int argc, char** argv) {
  if (argc < 3) return std::nullopt;
  Args a;
  a.mode = argv[1];
  a.code = argv[2];
  if (a.mode != "host" && a.mode != "guest" && a.mode != "probe") return std::nullopt;
  for (int i = 3; i < argc; i += 2) {
    if (std::string(argv[i]) == "--no-direct") {
      a.direct = false;
      --i;
      continue;
    }
    if (i + 1 >= argc) return std::nullopt;
    const std::string key = argv[i], value = argv[i + 1];
    if (key == "--listen") a.listen = parse_address(value);
    else if (key == "--connect") a.connect = parse_address(value);
    else if (key == "--alpn") a.alpn = value;
    else if (key == "--relay") a.relays.push_back(value);
    else if (key == "--wait") {
      try {
        a.wait_s = std::stod(value);
      } catch (const std::exception&) {
        return std::nullopt;
      }
      if (!(*a.wait_s > 0 && *a.wait_s <= 60)) return std::nullopt;
    } else return std::nullopt;
    if ((key == "--listen" && !a.listen) || (key == "--connect" && !a.connect)) return std::nullopt;
  }
  if (a.mode != "host" && !a.connect && a.relays.empty()) return std::nullopt;
  return a;
}

// One line per JSON object, whole, whichever thread prints it.
class Printer {
 public:
  void line(const std::string& text) {
    std::lock_guard hold(mutex_);
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
  }
  void json(const Json& j) { line(j.dump(-1, ' ', false, Json::error_handler_t::replace)); }

 private:
  std::mutex mutex_;
};

template <typename T>
T run(asio::io_context& io, asio::awaitable<T> work) {
  return asio::co_spawn(io, std::move(work), asio::use_future).get();
}

asio::awaitable<room::Status> probe(net::QuicTransport& transport, asio::any_io_executor executor,
                                    room::EndpointId host, std::string alpn) {
  room::EndpointOptions options;
  options.secret = room::random_seed();
  options.alpns = {alpn};
  auto bound = co_await transport.bind(executor, options);
  if (!bound.ok()) co_return room::Status::failure(bound.error);
  auto endpoint = *bound.value;
  auto dialled = co_await endpoint->connect(host, alpn, std::chrono::seconds(5));
  room::Status result = room::Status::success();
  if (!dialled.ok()) result = room::Status::failure(dialled.error);
  else (*dialled.value)->close(0, "probe");
  co_await endpoint->close();
  co_return result;
}

int serve(asio::io_context& io, Printer& out, std::shared_ptr<room::Room> r) {
  Json open{{"k", "open"}, {"me", r->me}, {"id", room::hex_id(r->endpoint->id())}};
  if (auto at = net::local_address(*r->endpoint)) open["port"] = at->port();
  out.json(open);
  std::string line;
  while (std::getline(std::cin, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    if (line == "/close") break;
    if (line == "/addresses") {
      out.json({{"k", "addresses"}, {"list", run(io, net::own_addresses(*r->endpoint))}});
      continue;
    }
    if (line == "/dropped") {
      const auto d = run(io, net::dropped_datagrams(*r->endpoint));
      out.json({{"k", "dropped"}, {"relay", d.relay}, {"unasked", d.unasked}, {"forged", d.forged},
                {"unchecked", d.unchecked}, {"unanswered", d.unanswered}});
      continue;
    }
    if (line == "/how") {
      Json how{{"k", "how"}};
      if (auto q = room::link_quality(*r)) {
        how["direct"] = q->direct;
        how["ms"] = q->ms;
      } else {
        how["direct"] = nullptr;
      }
      out.json(how);
      continue;
    }
    const auto space = line.find(' ');
    unsigned ch = 0;
    const char* end = line.data() + (space == std::string::npos ? line.size() : space);
    auto [p, ec] = std::from_chars(line.data(), end, ch);
    if (ec != std::errc() || p != end || ch > 255) {
      out.json({{"k", "error"}, {"error", "lines are \"<ch> <text>\", /how or /close"}});
      continue;
    }
    room::say(*r, ch == 0 ? 0 : 1, space == std::string::npos ? std::string() : line.substr(space + 1));
  }
  run(io, room::close_room(r));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  auto args = parse(argc, argv);
  if (!args) {
    std::fprintf(stderr,
                 "usage: skarvel_squad host CODE [--listen ADDR:PORT] [--relay HOST:PORT]... [--no-direct] [--wait S]\n"
                 "       skarvel_squad guest CODE (--connect ADDR:PORT | --relay HOST:PORT...) [--listen ADDR:PORT]"
                 " [--no-direct]\n"
                 "       skarvel_squad probe CODE (--connect ADDR:PORT | --relay HOST:PORT...) [--alpn ID]\n");
    return 2;
  }
  Printer out;
  if (!room::valid_code(args->code)) {
    out.json({{"k", "error"}, {"error", "nobody"}});
    return 1;
  }

  asio::io_context io;
  auto work = asio::make_work_guard(io);
  std::vector<std::thread> threads;
  for (int i = 0; i < 2; ++i) threads.emplace_back([&io] { io.run(); });
  auto stop = [&] {
    work.reset();
    io.stop();
    for (auto& t : threads) t.join();
  };

  net::QuicOptions options;
  if (args->listen) options.accept_address = options.dial_address = *args->listen;
  if (args->connect && args->connect->address().is_v6())
    options.dial_address = {asio::ip::address_v6::any(), 0};
  options.relays = args->relays;
  options.direct_paths = args->direct;
  room::RoomLimits limits;
  if (args->wait_s)
    limits.relay_wait = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(*args->wait_s));
  net::QuicTransport transport(options);
  const room::EndpointId host_id = room::public_key(room::host_seed(args->code));
  if (args->connect) transport.addresses().set(host_id, *args->connect);

  int status = 0;
  if (args->mode == "probe") {
    auto result = run(io, probe(transport, io.get_executor(), host_id, args->alpn));
    Json j{{"k", "probe"}, {"ok", result.ok()}};
    if (!result.ok()) j["error"] = result.error;
    out.json(j);
    status = result.ok() ? 0 : 1;
  } else {
    auto sink = [&out](const room::RoomEvent& e) { out.line(room::event_json(e)); };
    auto opened = run(io, room::open_room(transport, io.get_executor(), args->code, args->mode == "host", sink, limits));
    if (!opened.ok()) {
      out.json({{"k", "error"}, {"error", opened.error}});
      status = 1;
    } else {
      status = serve(io, out, std::move(*opened.value));
    }
  }
  stop();
  return status;
}
