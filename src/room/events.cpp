/*
 * Turns room events into JSON tagged by "k", and passes events to the room's listener.
 */
#include "room.h"

#include <nlohmann/json.hpp>

namespace skarvel::room {

nlohmann::ordered_json event_value(const RoomEvent& event) {
  // An ordered object keeps insertion order, so "k" comes first in the text.
  auto j = nlohmann::ordered_json::object();
  switch (event.kind) {
    case RoomEvent::Kind::state:
      j["k"] = "state";
      j["peer"] = event.peer;
      j["ch"] = event.ch;
      j["s"] = event.s;
      break;
    case RoomEvent::Kind::left:
      j["k"] = "left";
      j["peer"] = event.peer;
      break;
    case RoomEvent::Kind::closed:
      j["k"] = "closed";
      j["why"] = event.why;
      break;
  }
  return j;
}

std::string event_json(const RoomEvent& event) {
  // Texts reaching here are checked UTF-8; replace rather than throw if one is not.
  return event_value(event).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

void Room::emit(const RoomEvent& event) const noexcept {
  // Without a listener the event is dropped. What a listener throws stops here, since leaving a
  // noexcept function would end the program.
  if (!events) return;
  try {
    events(event);
  } catch (...) {
  }
}

}  // namespace skarvel::room
