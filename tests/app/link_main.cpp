// The shell on the squad link page, for tests and the link benchmark that run
// several of these apps at once. Rooms run over QUIC on loopback and meet
// through the relays the test names in SKARVEL_FIXTURE_RELAYS (only a fixture
// may change the build's relay list). The test steers the page through a file
// it appends lines to (SKARVEL_FIXTURE_INBOX): the page asks for each next
// line with fixture_next and prints what it sees with fixture_out.
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <iostream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

#include "net/quic_transport.h"
#include "room/setup.h"
#include "startup.h"

namespace {

using skarvel::Answer;
using skarvel::Json;
namespace room = skarvel::room;
namespace net = skarvel::net;
using namespace std::chrono_literals;

// A line from the test is one JSON command; anything longer is no command of ours.
constexpr std::size_t kMaxLine = 64 * 1024;

// Lines appended to the inbox file, handed to the page one per fixture_next.
class Inbox {
 public:
  explicit Inbox(std::string path) : path_(std::move(path)) {
    if (!path_.empty()) reader_ = std::jthread([this](std::stop_token stop) { read(stop); });
  }

  // Answers the next line now, or when it arrives.
  void next(skarvel::Responder respond) {
    std::unique_lock hold(mutex_);
    if (lines_.empty()) {
      waiting_.push_back(std::move(respond));
      return;
    }
    auto line = std::move(lines_.front());
    lines_.pop_front();
    hold.unlock();
    respond(Answer::value_of(std::move(line)));
  }

 private:
  void read(std::stop_token stop) {
    std::streamoff at = 0;
    std::string partial;
    while (!stop.stop_requested()) {
      std::ifstream in(path_, std::ios::binary);
      if (in) {
        in.seekg(at);
        std::ostringstream more;
        more << in.rdbuf();
        const std::string got = more.str();
        at += static_cast<std::streamoff>(got.size());
        for (char c : got) {
          if (c != '\n') {
            if (partial.size() < kMaxLine) partial.push_back(c);
            continue;
          }
          deliver(Json::parse(partial, nullptr, false));
          partial.clear();
        }
      }
      std::this_thread::sleep_for(5ms);
    }
  }

  void deliver(Json line) {
    if (line.is_discarded()) return;
    std::unique_lock hold(mutex_);
    if (waiting_.empty()) {
      lines_.push_back(std::move(line));
      return;
    }
    auto respond = std::move(waiting_.front());
    waiting_.pop_front();
    hold.unlock();
    respond(Answer::value_of(std::move(line)));
  }

  std::string path_;
  std::mutex mutex_;
  std::deque<Json> lines_;                   // under mutex_
  std::deque<skarvel::Responder> waiting_;   // under mutex_
  std::jthread reader_;                      // last: stopped before the rest goes
};

std::vector<std::string> fixture_relays() {
  std::vector<std::string> out;
  const char* list = std::getenv("SKARVEL_FIXTURE_RELAYS");
  std::stringstream in(list ? list : "");
  for (std::string r; std::getline(in, r, ',');)
    if (!r.empty()) out.push_back(r);
  return out;
}

// QUIC on 127.0.0.1 through the test's relays; direct paths are looked for as in the app.
std::shared_ptr<const room::RoomSetup> loopback_setup() {
  net::QuicOptions o;
  o.accept_address = {asio::ip::make_address("127.0.0.1"), 0};
  o.dial_address = {asio::ip::make_address("127.0.0.1"), 0};
  o.relays = fixture_relays();
  return std::make_shared<const room::RoomSetup>(
      room::RoomSetup{std::make_shared<net::QuicTransport>(std::move(o)), room::RoomLimits{}});
}

struct Fixture {
  Inbox inbox{std::getenv("SKARVEL_FIXTURE_INBOX") ? std::getenv("SKARVEL_FIXTURE_INBOX") : ""};
  std::mutex out_mutex;
};

bool link_dispatch(const std::shared_ptr<Fixture>& f, skarvel::CommandContext& context, skarvel::Call&& call) {
  if (call.command == "fixture_loopback") {
    // Before the page's first room command; every later one reads it under the room lock.
    context.app.room_setup = loopback_setup();
    call.respond(Answer::value_of(static_cast<int>(getpid())));
    return true;
  }
  if (call.command == "fixture_next") {
    f->inbox.next(std::move(call.respond));
    return true;
  }
  if (call.command == "fixture_out") {
    {
      std::lock_guard hold(f->out_mutex);
      std::cout << "link " << call.args.dump(-1, ' ', false, Json::error_handler_t::replace) << std::endl;
    }
    call.respond(Answer::null());
    return true;
  }
  return skarvel::dispatch_command(context, std::move(call));
}

}  // namespace

int main() {
  auto fixture = std::make_shared<Fixture>();
  return skarvel::start([fixture](skarvel::CommandContext& context, skarvel::Call&& call) {
    return link_dispatch(fixture, context, std::move(call));
  });
}
