#pragma once
// Turning a squad code into a live room: the host waits until it can be
// reached and admits up to three guests; a guest dials the host's identity.
#include "room.h"

#include <memory>
#include <string>

namespace skarvel::room {

constexpr const char* room_alpn = "skarvel/1";

// Expects a code that passed valid_code(). Errors: "nobody", "full",
// "offline", or "offline: " with the transport's text of a failed bind.
asio::awaitable<Result<std::shared_ptr<Room>>> open_room(Transport& transport, asio::any_io_executor executor,
                                                         std::string code, bool host, EventSink events,
                                                         RoomLimits limits = {});

// Host: admits every arriving connection until the endpoint closes.
asio::awaitable<void> accept_loop(std::shared_ptr<Room> room);

asio::awaitable<void> admit_connection(std::shared_ptr<Room> room, std::shared_ptr<Incoming> incoming);

}  // namespace skarvel::room
