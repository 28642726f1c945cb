// skarvel-relay as a process on loopback: it prints where it listens,
// registers, carries a datagram, logs, and stops cleanly on SIGTERM.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "relay/server.h"
#include "relay/sign.h"

extern char** environ;

using namespace skarvel::relay;

namespace {

// A file descriptor that closes itself.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  Fd(Fd&& o) noexcept : fd_(o.fd_) { o.fd_ = -1; }
  Fd& operator=(Fd&& o) noexcept {
    std::swap(fd_, o.fd_);
    return *this;
  }
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

// Reads from fd until `want` shows up in what was read, or the wait runs out.
bool read_until(int fd, std::string& got, const std::string& want, std::chrono::seconds limit = std::chrono::seconds(10)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (got.find(want) == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
    char buf[4096];
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n <= 0) return got.find(want) != std::string::npos;
    got.append(buf, static_cast<std::size_t>(n));
  }
  return true;
}

// The relay process, killed if a test leaves it running.
class RelayProcess {
 public:
  explicit RelayProcess(const std::string& listen = "127.0.0.1:0") {
    int out[2], err[2];
    if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_adddup2(&fa, err[1], 2);
    std::vector<std::string> args = {SKARVEL_RELAY_EXE, "--listen", listen};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, argv[0], &fa, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&fa);
    ::close(out[1]);
    ::close(err[1]);
    out_ = Fd(out[0]);
    err_ = Fd(err[0]);
  }
  ~RelayProcess() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  // The port from "listening on 127.0.0.1:PORT".
  std::uint16_t port() {
    std::string got;
    if (!read_until(out_.get(), got, "\n")) return 0;
    const auto colon = got.rfind(':');
    return colon == std::string::npos ? 0 : static_cast<std::uint16_t>(std::stoi(got.substr(colon + 1)));
  }
  bool log_has(const std::string& want) { return read_until(err_.get(), log_, want); }
  // SIGTERM, then the exit status.
  int stop() {
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return status;
  }

 private:
  pid_t pid_ = -1;
  Fd out_, err_;
  std::string log_;
};

// A UDP socket on loopback that sends relay messages and waits for one answer.
class Client {
 public:
  Client() : fd_(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in me{};
    me.sin_family = AF_INET;
    me.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_.get(), reinterpret_cast<sockaddr*>(&me), sizeof me);
    timeval tv{5, 0};
    ::setsockopt(fd_.get(), SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  }
  void send(std::uint16_t port, const Message& m) {
    std::vector<std::uint8_t> b(kMaxDatagram);
    b.resize(write(m, b));
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(port);
    ::sendto(fd_.get(), b.data(), b.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
  }
  std::vector<std::uint8_t> receive() {
    std::vector<std::uint8_t> b(kMaxDatagram);
    const ssize_t n = ::recv(fd_.get(), b.data(), b.size(), 0);
    b.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return b;
  }
  std::uint16_t port() const {
    sockaddr_in me{};
    socklen_t len = sizeof me;
    ::getsockname(fd_.get(), reinterpret_cast<sockaddr*>(&me), &len);
    return ntohs(me.sin_port);
  }
  // Hello, challenge, registration; true once registered.
  bool register_(std::uint16_t relay, const Seed& id_seed, const Seed& instance) {
    send(relay, Hello{key_of(id_seed)});
    const auto c = receive();
    const Parsed p = parse(c);
    const auto* ch = p.message ? std::get_if<ChallengeMsg>(&*p.message) : nullptr;
    if (!ch || ch->seen.port != port()) return false;
    seen = ch->seen;
    send(relay, make_register(id_seed, instance, ch->challenge, {}));
    const auto r = receive();
    const Parsed q = parse(r);
    return q.message && std::holds_alternative<Registered>(*q.message);
  }
  Address seen;

 private:
  Fd fd_;
};

Seed seed_of(std::uint8_t b) {
  Seed s;
  s.fill(b);
  return s;
}

}  // namespace

TEST(RelayServer, ListenAddresses) {
  const std::vector<std::pair<const char*, const char*>> good = {
      {"127.0.0.1:3478", "127.0.0.1:3478"}, {"0.0.0.0:0", "0.0.0.0:0"}, {"[::1]:9", "[0:0:0:0:0:0:0:1]:9"}};
  for (const auto& [in, out] : good) {
    const auto e = parse_listen(in);
    ASSERT_TRUE(e) << in;
    EXPECT_EQ(to_text(to_address(*e)), out);
  }
  for (const char* bad : {"", "127.0.0.1", "127.0.0.1:", "127.0.0.1:65536", "127.0.0.1:-1", "::1:9", "[::1]9",
                          "host.example:3478", "127.0.0.1:34x"})
    EXPECT_FALSE(parse_listen(bad)) << bad;
}

TEST(RelayServer, MappedAddressesAreOnePeer) {
  const auto mapped = asio::ip::make_address("::ffff:192.0.2.7");
  const Address a = to_address(Udp::endpoint(mapped, 5));
  EXPECT_EQ(to_text(a), "192.0.2.7:5");
  EXPECT_EQ(to_endpoint(a, true), Udp::endpoint(mapped, 5));
  EXPECT_EQ(to_endpoint(a, false), Udp::endpoint(asio::ip::make_address("192.0.2.7"), 5));
}

TEST(RelayServer, CarriesADatagramAndStopsOnSigterm) {
  RelayProcess relay;
  const std::uint16_t port = relay.port();
  ASSERT_NE(port, 0);
  Client host, guest;
  ASSERT_TRUE(host.register_(port, seed_of(1), seed_of(2)));
  ASSERT_TRUE(guest.register_(port, seed_of(3), seed_of(4)));
  EXPECT_TRUE(relay.log_has("registered " + short_text(key_of(seed_of(1)))));

  const std::uint8_t packet[] = {0x40, 7, 7};
  guest.send(port, Forward{key_of(seed_of(1)), packet});
  const auto got = host.receive();
  const Parsed p = parse(got);
  ASSERT_TRUE(p.message && std::holds_alternative<Deliver>(*p.message));
  EXPECT_EQ(std::get<Deliver>(*p.message).from, key_of(seed_of(3)));

  // A second run of the host's id from another socket is refused, in the log too.
  Client second;
  EXPECT_FALSE(second.register_(port, seed_of(1), seed_of(9)));
  EXPECT_TRUE(relay.log_has("id held by another instance"));

  const int status = relay.stop();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(relay.log_has("stopped"));
}

TEST(RelayServer, ADualStackRelaySeesIpv4EndpointsAsIpv4) {
  RelayProcess relay("[::]:0");
  const std::uint16_t port = relay.port();
  ASSERT_NE(port, 0);
  Client host;
  ASSERT_TRUE(host.register_(port, seed_of(1), seed_of(2)));
  EXPECT_EQ(to_text(host.seen), "127.0.0.1:" + std::to_string(host.port()));
  EXPECT_TRUE(relay.log_has("at 127.0.0.1:"));
  EXPECT_EQ(WEXITSTATUS(relay.stop()), 0);
}
