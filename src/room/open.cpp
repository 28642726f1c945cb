/*
 * Turns a squad code into a live room for host or guest. Both derive the host's key from the code:
 * the host binds with it, while a guest binds with a random key and dials the matching public key.
 * The host then runs accept_loop(), which starts one admit_connection() per arrival. Each failure
 * after the bind closes the endpoint before the error is returned.
 */
#include "open.h"

#include "identity.h"
#include "links.h"

namespace skarvel::room {

using RoomResult = Result<std::shared_ptr<Room>>;

asio::awaitable<RoomResult> open_room(Transport& transport, asio::any_io_executor executor, std::string code,
                                      bool host, EventSink events, RoomLimits limits) {
  const SecretSeed host_key = host_seed(code);
  EndpointOptions options;
  options.secret = host ? host_key : random_seed();
  options.alpns = {room_alpn};
  options.accepts = host;

  auto bound = co_await transport.bind(executor, options);
  if (!bound.ok()) co_return RoomResult::failure("offline: " + bound.error);
  std::shared_ptr<Endpoint> endpoint = std::move(*bound.value);

  auto room = std::make_shared<Room>(short_id(endpoint->id()), endpoint, std::move(events), host, executor, limits);

  if (host) {
    const bool reachable = co_await endpoint->wait_reachable(limits.relay_wait);
    if (!reachable) {
      co_await endpoint->close();
      co_return RoomResult::failure("offline");
    }
    // The detached task shares ownership of the room, keeping it alive until accept() returns
    // null.
    asio::co_spawn(executor, accept_loop(room), asio::detached);
    co_return RoomResult::of(room);
  }

  const EndpointId target = public_key(host_key);
  std::shared_ptr<Connection> connection;
  // The pause follows the last failure too: by default an unanswered guest gives up after 3 × (9 s
  // + 700 ms), about 29 s.
  for (int attempt = 0; attempt < limits.dial_attempts && !connection; ++attempt) {
    auto dialled = co_await endpoint->connect(target, room_alpn, limits.dial_timeout);
    if (dialled.ok() && (*dialled.value)->remote_id() == target) {
      connection = std::move(*dialled.value);
      break;
    }
    if (dialled.ok()) (*dialled.value)->close(1, "wrong key");  // the transport must not let this happen
    co_await sleep_for(limits.dial_pause);
  }
  if (!connection) {
    co_await endpoint->close();
    co_return RoomResult::failure("nobody");
  }

  // A host that is full refuses right after the handshake.
  std::optional<CloseError> end = co_await connection->wait_closed(limits.settle_wait);
  // Only a close by the host with exactly "full" counts as full; any other early end reads as
  // "nobody".
  if (end) {
    co_await endpoint->close();
    co_return RoomResult::failure(end->by_peer && end->reason == "full" ? "full" : "nobody");
  }
  add_peer(room, connection);
  co_return RoomResult::of(room);
}

asio::awaitable<void> accept_loop(std::shared_ptr<Room> room) {
  for (;;) {
    std::shared_ptr<Incoming> incoming = co_await room->endpoint->accept();
    if (!incoming) break;
    // A task of its own, so a slow handshake does not hold up the next arrival.
    asio::co_spawn(room->executor, admit_connection(room, std::move(incoming)), asio::detached);
  }
}

asio::awaitable<void> admit_connection(std::shared_ptr<Room> room, std::shared_ptr<Incoming> incoming) {
  auto done = co_await incoming->complete();
  if (!done.ok()) co_return;
  std::shared_ptr<Connection> connection = std::move(*done.value);
  // close_room() sets this flag first, so a handshake completing during shutdown is turned away.
  if (room->closing) {
    connection->close(0, "bye");
    co_return;
  }
  // Someone else holding the host key: its messages would all read as our own.
  if (connection->remote_id() == room->endpoint->id()) {
    connection->close(1, "refused");
    co_return;
  }
  add_peer(room, std::move(connection), room->limits.guest_limit);
}

}  // namespace skarvel::room
