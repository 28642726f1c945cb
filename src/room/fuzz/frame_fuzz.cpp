// Fuzzes the frame parser and on_frame on a host and on a guest. The input is
// a list of frames, each behind a two-byte length; they go in turn to two
// links, so stale tests, relaying and departures meet hostile bytes.
#include "room/frame.h"
#include "room/links.h"
#include "room/memory_transport.h"
#include "room/room.h"

#include <cstddef>
#include <cstdint>
#include <memory>

using namespace skarvel::room;

namespace {

EndpointId id_of(std::uint8_t b) {
  EndpointId id{};
  id.fill(b);
  return id;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  static asio::io_context io;  // never run: nothing queued here may start
  const bool host = data[0] & 1;
  auto room = std::make_shared<Room>("aaaaaaaaaaaa", nullptr, [](const RoomEvent& e) {
    // What the page gets must serialise.
    (void)event_json(e);
  }, host, io.get_executor(), RoomLimits{});

  std::shared_ptr<LinkLife> lives[2] = {std::make_shared<LinkLife>("bbbbbbbbbbbb"),
                                        std::make_shared<LinkLife>("cccccccccccc")};
  std::shared_ptr<OutQueue> queues[2] = {std::make_shared<OutQueue>(), std::make_shared<OutQueue>()};
  for (int i = 0; i < 2; ++i) {
    auto c = std::make_shared<MemoryConnection>(id_of(0xbb + i), i + 1, std::nullopt);
    room->peers.emplace(lives[i]->peer, PeerLink(queues[i], c, lives[i]));
  }

  std::size_t at = 1, turn = 0;
  while (at + 2 <= size) {
    std::size_t n = (std::size_t(data[at]) << 8) | data[at + 1];
    at += 2;
    if (n > size - at) n = size - at;
    on_frame(*room, *lives[turn % 2], std::span(data + at, n));
    // What the host queued for the other link must come out as a frame that parses back.
    while (auto m = queues[(turn + 1) % 2]->try_pop()) {
      auto bytes = build_frame(*m);
      auto back = parse_frame(bytes);
      if (!back || back->sender != m->peer) __builtin_trap();
    }
    while (queues[turn % 2]->try_pop()) {
    }
    at += n;
    ++turn;
  }
  for (const auto& [key, entry] : room->latest)
    if (key.first == room->me || key.second > 1) __builtin_trap();
  return 0;
}
