#pragma once
// What travels on a room's connections: registering a link with its catch-up,
// the writer that coalesces a link's queue, the reader that takes frames in,
// and the host's relaying of each new message to the other members.
#include "room.h"

#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace skarvel::room {

// Registers a connection under its peer's short id and starts its writer and
// reader. With a guest limit, refuses (closes with code 1, "full") when that
// many other members are registered already; counting and registering happen
// under one hold of the peers lock. A link already registered for the same
// peer is replaced and its connection closed with "again".
bool add_peer(const std::shared_ptr<Room>& room, std::shared_ptr<Connection> connection,
              std::optional<std::size_t> guest_limit = std::nullopt);

// Puts a copy of the message on every link's queue but exclude's.
void fan_out(Room& room, std::optional<std::string_view> exclude, const OutMessage& message);

// One drain of a queue as the writer sends it: the newest state of each
// (peer, channel) in arrival order, every state of a departed peer dropped,
// then the lefts in order.
std::vector<OutMessage> coalesce(std::vector<OutMessage> drained);

asio::awaitable<Status> send_frame(Connection& connection, const OutMessage& message);

asio::awaitable<void> peer_writer(std::shared_ptr<OutQueue> queue, std::shared_ptr<Connection> connection);

asio::awaitable<void> peer_reader(std::shared_ptr<Room> room, std::shared_ptr<Connection> connection,
                                  std::shared_ptr<LinkLife> life);

asio::awaitable<void> read_stream(std::shared_ptr<Room> room, std::shared_ptr<LinkLife> life,
                                  std::unique_ptr<RecvStream> stream);

// Handles one received frame of a link: checks it, drops it when stale, from
// ourselves or from a link that has left, stores it, relays it (host) and
// tells the page.
void on_frame(Room& room, const LinkLife& link, std::span<const std::uint8_t> bytes);

}  // namespace skarvel::room
