#pragma once
// The page's four room commands. room_open and room_close are tasks on the
// runtime that answer through respond; room_say and room_how answer at once.
#include "main/app.h"
#include "main/bridge.h"
#include "room.h"

#include <asio/io_context.hpp>

#include <string>

namespace skarvel::room {

// Answers the own short id, or "nobody", "full" or "offline".
void room_open(skarvel::App& app, asio::io_context& runtime, std::string code, bool host,
               skarvel::ChannelRef on, skarvel::Responder respond);
// Answers null.
void room_close(skarvel::App& app, asio::io_context& runtime, skarvel::Responder respond);
// ch is 0..255 (the bridge refuses others); every nonzero ch sends on channel 1.
skarvel::Answer room_say(skarvel::App& app, int ch, const std::string& s);
// null, or [direct, milliseconds].
skarvel::Answer room_how(skarvel::App& app);

}  // namespace skarvel::room
