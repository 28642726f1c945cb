#pragma once
// What the shell gives the room commands: the transport to open rooms on and
// the time limits of opening (tests shorten them; the defaults are the game's).
#include "transport.h"

#include <chrono>
#include <cstddef>
#include <memory>

namespace skarvel::room {

using namespace std::chrono_literals;

struct RoomLimits {
  std::chrono::nanoseconds relay_wait = 12s;    // host: longest wait until others can reach it
  int dial_attempts = 3;                        // guest: connection attempts before giving up
  std::chrono::nanoseconds dial_timeout = 9s;   // guest: limit of each attempt
  std::chrono::nanoseconds dial_pause = 700ms;  // guest: pause after each failed attempt
  std::chrono::nanoseconds settle_wait = 350ms; // guest: a new connection must stay up this long
  std::size_t guest_limit = 3;                  // host: guests admitted at once
};

struct RoomSetup {
  std::shared_ptr<Transport> transport;
  RoomLimits limits;
};

}  // namespace skarvel::room
