/*
 * Opens and closes the app's room in coroutines, and serves talk and link-quality requests from
 * whichever room is published. Opening and closing both hold room_slot_lock from start to end, so
 * they run one after the other. The room is kept twice: room_slot is the copy they take out and
 * close, and live_room is the copy room_say and room_how read without that lock. Taking the room
 * from live_room comes before closing it, and an opened room is published before its id is
 * answered.
 */
#include "commands.h"

#include "identity.h"
#include "open.h"
#include "operations.h"

#include <atomic>
#include <exception>

namespace skarvel::room {
namespace {

asio::awaitable<void> open_steps(skarvel::App& app, std::string code, bool host, skarvel::ChannelRef on,
                                 skarvel::Responder respond) {
  auto slot = co_await skarvel::scoped_lock(app.room_slot_lock);
  app.live_room.take();
  // The slot is emptied before the wait, so it never names a room whose closing has begun.
  if (auto old = std::exchange(app.room_slot, nullptr)) co_await close_room(old);

  // Checked after the old room is closed: an invalid code still ends the current room.
  if (!valid_code(code)) {
    respond(skarvel::Answer::failure("nobody"));
    co_return;
  }
  const auto setup = app.room_setup;
  if (!setup || !setup->transport) {
    respond(skarvel::Answer::failure("offline"));
    co_return;
  }
  EventSink sink = [on](const RoomEvent& event) {
    if (on) on->send(event_value(event));
  };
  auto opened = co_await open_room(*setup->transport, co_await asio::this_coro::executor, code, host,
                                   std::move(sink), setup->limits);
  if (!opened.ok()) {
    // Cuts any error that begins with "offline" to that one word; others, such as "full", pass
    // unchanged.
    respond(skarvel::Answer::failure(opened.error.starts_with("offline") ? "offline" : opened.error));
    co_return;
  }
  auto room = std::move(*opened.value);
  app.live_room.set(room);
  app.room_slot = room;
  respond(skarvel::Answer::value_of(room->me));
}

// The page's promise must settle even if something throws (no random numbers,
// no memory): the answer is then "offline".
asio::awaitable<void> open_task(skarvel::App& app, std::string code, bool host, skarvel::ChannelRef on,
                                skarvel::Responder respond) {
  // Shared by every copy of once, so the first answer wins and the closing "offline" does nothing
  // after a success.
  auto answered = std::make_shared<std::atomic<bool>>(false);
  skarvel::Responder once = [answered, respond](skarvel::Answer a) {
    if (!answered->exchange(true)) respond(std::move(a));
  };
  try {
    co_await open_steps(app, std::move(code), host, std::move(on), once);
  } catch (const std::exception&) {
  }
  once(skarvel::Answer::failure("offline"));
}

asio::awaitable<void> close_task(skarvel::App& app, skarvel::Responder respond) {
  auto slot = co_await skarvel::scoped_lock(app.room_slot_lock);
  app.live_room.take();  // again: an open that was waiting for the lock may have published one
  if (auto old = std::exchange(app.room_slot, nullptr)) co_await close_room(old);
  respond(skarvel::Answer::null());
}

}  // namespace

void room_open(skarvel::App& app, asio::io_context& runtime, std::string code, bool host,
               skarvel::ChannelRef on, skarvel::Responder respond) {
  // The task outlives this call, so it owns its arguments; app goes by reference and must outlive
  // the task.
  asio::co_spawn(runtime, open_task(app, std::move(code), host, std::move(on), std::move(respond)),
                 asio::detached);
}

void room_close(skarvel::App& app, asio::io_context& runtime, skarvel::Responder respond) {
  app.live_room.take();  // at once, so room_say and room_how stop reaching it
  asio::co_spawn(runtime, close_task(app, std::move(respond)), asio::detached);
}

skarvel::Answer room_say(skarvel::App& app, int ch, const std::string& s) {
  if (auto room = app.live_room.get()) say(*room, ch == 0 ? 0 : 1, s);
  return skarvel::Answer::null();
}

skarvel::Answer room_how(skarvel::App& app) {
  auto room = app.live_room.get();
  if (!room) return skarvel::Answer::null();
  // No quality yet and no room look the same to the caller: null.
  const auto quality = link_quality(*room);
  if (!quality) return skarvel::Answer::null();
  return skarvel::Answer::value_of(skarvel::Json::array({quality->direct, quality->ms}));
}

}  // namespace skarvel::room
