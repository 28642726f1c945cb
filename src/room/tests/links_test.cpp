/*
 * Checks how room messages get from one member to another, from the queue rules up to whole
 * squads. The first tests feed coalesce and enqueue by hand and compare what is left to send. The
 * Links tests open real rooms on the in-memory network, speak with say and wait for events, since
 * delivery happens on the runtime's threads. The last test runs peer_writer alone between two
 * joined connections.
 */
#include "fixture.h"

namespace skarvel::room::test {
namespace {

OutMessage st(const char* peer, std::uint8_t ch, std::uint64_t seq) {
  return OutMessage::state(peer, ch, seq, std::make_shared<const std::string>(std::to_string(seq)));
}
OutMessage lf(const char* peer) { return OutMessage::departure(peer); }

// Gives each message a short readable form, so that order and content can be compared at once:
// sender a, channel 0, number 10 reads "a/0#10", and a departure reads "left a".
std::vector<std::string> describe(const std::vector<OutMessage>& ms) {
  std::vector<std::string> out;
  for (const auto& m : ms)
    out.push_back(m.left ? "left " + m.peer : m.peer + "/" + std::to_string(m.channel) + "#" + std::to_string(m.seq));
  return out;
}

// The expected order matters too. A surviving state stands where its newest copy was queued, so
// a/0#1, a/1#2, a/0#3 becomes a/1#2, a/0#3. Departures go after the states, and one drops the
// states its sender queued before it, but not those queued after.
TEST(Coalesce, SendsTheNewestStateOfEachSenderAndChannelThenTheLefts) {
  std::vector<OutMessage> ten;
  for (int i = 1; i <= 10; ++i) ten.push_back(st("a", 0, i));
  struct Case {
    const char* name;
    std::vector<OutMessage> in;
    std::vector<std::string> out;
  } cases[] = {
      {"ten states, one frame", ten, {"a/0#10"}},
      {"channels apart", {st("a", 0, 1), st("a", 1, 2), st("a", 0, 3)}, {"a/1#2", "a/0#3"}},
      {"state then left", {st("a", 0, 1), st("b", 0, 1), lf("a")}, {"b/0#1", "left a"}},
      {"left then state", {lf("a"), st("a", 0, 4)}, {"a/0#4", "left a"}},
      {"lefts never merge", {lf("a"), lf("a")}, {"left a", "left a"}},
      {"an older catch-up copy queued later loses", {st("a", 0, 9), st("a", 0, 8)}, {"a/0#9"}},
  };
  for (auto& c : cases) EXPECT_EQ(describe(coalesce(c.in)), c.out) << c.name;
}

// A link whose writer cannot send (a member that stops reading) must not pile
// up every message the others send meanwhile, and what it holds must go out
// as the writer would have sent the whole pile.
TEST(Enqueue, AStalledLinkHoldsOnlyWhatItWouldSend) {
  OutQueue queue;
  std::vector<OutMessage> all;
  for (int i = 1; i <= 10'000; ++i) {
    // Odd numbers go to a and even ones to b, and i % 4 picks the channel: 1 is a/1, 2 is b/0, 3
    // is a/0, 4 is b/1. All four pairs are therefore refreshed in turn.
    all.push_back(st(i % 2 ? "a" : "b", static_cast<std::uint8_t>(i % 4 < 2), i));
    // With this departure in the middle, b has states on both sides of it; the later ones must
    // survive.
    if (i == 5'000) all.push_back(lf("b"));
  }
  all.push_back(st("c", 0, 3));
  all.push_back(st("c", 0, 2));  // an older copy queued later
  all.push_back(lf("c"));
  all.push_back(st("c", 1, 9));
  for (const auto& m : all) enqueue(queue, m);
  // Eight is one state for each of a, b and c on two channels, which makes six, plus the
  // departures of b and c.
  EXPECT_LE(queue.size(), 8u);
  std::vector<OutMessage> drained;
  while (auto m = queue.try_pop()) drained.push_back(std::move(*m));
  // Thinning the queue early must not change the result, order included, compared with coalescing
  // the whole pile once.
  EXPECT_EQ(describe(coalesce(drained)), describe(coalesce(all)));
}

TEST(Links, StatesTravelBothWaysThroughTheHost) {
  Squad s;
  auto& h = s.host();
  auto& g1 = s.guest();
  auto& g2 = s.guest();
  // Opening and registering run on the runtime's threads, so nobody speaks until the host counts
  // both links.
  ASSERT_TRUE(s.links(h, 2));
  say(*g1.room, 0, "from g1");
  say(*h.room, 1, "from host");
  EXPECT_TRUE(g2.events.wait_for(RoomEvent::state(g1.room->me, 0, "from g1")));
  EXPECT_TRUE(h.events.wait_for(RoomEvent::state(g1.room->me, 0, "from g1")));
  EXPECT_TRUE(g1.events.wait_for(RoomEvent::state(h.room->me, 1, "from host")));
  EXPECT_TRUE(g2.events.wait_for(RoomEvent::state(h.room->me, 1, "from host")));
  // Own messages never come back.
  for (const auto& e : g1.events.all()) EXPECT_NE(e.peer, g1.room->me);
  for (const auto& e : h.events.all()) EXPECT_NE(e.peer, h.room->me);
}

TEST(Links, NewGuestHearsTheNewestOfEveryMemberFirst) {
  Squad s;
  auto& h = s.host();
  auto& g1 = s.guest();
  ASSERT_TRUE(s.links(h, 1));
  say(*h.room, 0, "host old");
  say(*h.room, 0, "host new");
  say(*h.room, 1, "host voice");
  say(*g1.room, 0, "g1 state");
  // The host can only pass on what it has already heard, so g1's state must have arrived before
  // the newcomer opens its room.
  ASSERT_TRUE(h.events.wait_for(RoomEvent::state(g1.room->me, 0, "g1 state")));

  auto& g2 = s.guest();
  // "after" uses channel 0, like "host new". Said before the three catch-up states have arrived,
  // it could replace "host new" and leave only three events in total.
  ASSERT_TRUE(eventually([&] { return g2.events.count() >= 3; }));
  say(*h.room, 0, "after");
  ASSERT_TRUE(g2.events.wait_for(RoomEvent::state(h.room->me, 0, "after")));
  auto got = g2.events.all();
  // Exactly four: "host old" was superseded before g2 came and must not show up.
  ASSERT_EQ(got.size(), 4u);
  std::vector<RoomEvent> first(got.begin(), got.begin() + 3);
  // The three catch-up states may come in any order, so each is searched for among the first
  // three.
  for (const auto& e : {RoomEvent::state(h.room->me, 0, "host new"), RoomEvent::state(h.room->me, 1, "host voice"),
                        RoomEvent::state(g1.room->me, 0, "g1 state")})
    EXPECT_NE(std::find(first.begin(), first.end(), e), first.end()) << e.s;
  EXPECT_EQ(got[3].s, "after");
}

TEST(Links, FourthGuestIsRefusedAndTheFirstThreeStay) {
  Squad s;
  auto& h = s.host();
  Member* guests[3];
  for (auto& g : guests) g = &s.guest();
  ASSERT_TRUE(s.links(h, 3));
  // Opened by hand instead of through guest(), which expects the open to succeed.
  Member fourth;
  auto r = s.open(fourth, false);
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(r.error, "full");
  EXPECT_TRUE(s.links(h, 3));
  say(*h.room, 0, "still here");
  // A count of three links does not show that they still carry messages; this delivery does.
  for (auto* g : guests) EXPECT_TRUE(g->events.wait_for(RoomEvent::state(h.room->me, 0, "still here")));
  for (auto* g : guests)
    for (const auto& e : g->events.all()) EXPECT_NE(e.kind, RoomEvent::Kind::closed);
}

TEST(Links, GuestsArrivingTogetherCannotOverfillTheRoom) {
  Squad s;
  auto& h = s.host();
  // Each sink holds the address of its member's Events, so the members live on the heap, where
  // growth of the vector cannot move them.
  std::vector<std::unique_ptr<Member>> members;
  std::vector<std::future<Result<std::shared_ptr<Room>>>> opens;
  for (int i = 0; i < 8; ++i) {
    auto& m = *members.emplace_back(std::make_unique<Member>());
    // Spawned without waiting, so that the eight opens overlap on the runtime's threads and
    // compete for the three places.
    opens.push_back(asio::co_spawn(s.rt.io, open_room(*s.net, s.rt.executor(), "skyhawk", false, m.events.sink(), s.limits),
                                   asio::use_future));
  }
  int admitted = 0, full = 0;
  for (auto& f : opens) {
    auto r = f.get();
    if (r.ok()) {
      ++admitted;
      s.rt.run(close_room(*r.value));
    } else {
      EXPECT_EQ(r.error, "full");
      ++full;
    }
  }
  EXPECT_EQ(admitted, 3);
  EXPECT_EQ(full, 5);
  (void)h;
}

TEST(Links, DepartingGuestIsReportedLeftEverywhereAndForgotten) {
  Squad s;
  auto& h = s.host();
  auto& g1 = s.guest();
  auto& g2 = s.guest();
  auto& g3 = s.guest();
  ASSERT_TRUE(s.links(h, 3));
  say(*g1.room, 0, "g1 was here");
  ASSERT_TRUE(g2.events.wait_for(RoomEvent::state(g1.room->me, 0, "g1 was here")));

  // g1 vanishes without a word (its process was killed).
  auto g1_link = s.net->find(g1.room->endpoint->id())->connections().at(0);
  const std::string gone = g1.room->me;
  g1_link->sever("idle timeout");
  for (auto* m : {&h, &g2, &g3}) EXPECT_TRUE(m->events.wait_for(RoomEvent::left(gone))) << m->room->me;
  EXPECT_TRUE(s.links(h, 2));
  {
    std::lock_guard hold(h.room->latest_mutex);
    for (const auto& [key, entry] : h.room->latest) EXPECT_NE(key.first, gone);
  }
  // A newcomer is not told of the departed member.
  auto& g4 = s.guest();
  // The absence of an event cannot be waited for; the marker's arrival tells when to look.
  say(*h.room, 0, "marker");
  ASSERT_TRUE(g4.events.wait_for(RoomEvent::state(h.room->me, 0, "marker")));
  for (const auto& e : g4.events.all()) EXPECT_NE(e.peer, gone);
  // The departed guest itself hears closed.
  EXPECT_TRUE(g1.events.wait_for(RoomEvent::closed("idle timeout")));
}

TEST(Links, ClosingTheHostRoomSaysByeToEveryGuest) {
  Squad s;
  auto& h = s.host();
  auto& g1 = s.guest();
  auto& g2 = s.guest();
  ASSERT_TRUE(s.links(h, 2));
  // The Squad's destructor closes this room once more, so close_room has to stand a second call on
  // the same room.
  s.rt.run(close_room(h.room));
  for (auto* g : {&g1, &g2}) {
    // Exactly one event: the guest hears that the room closed, with no separate left for the host.
    ASSERT_TRUE(eventually([&] { return g->events.count() == 1; }));
    auto e = g->events.all().at(0);
    EXPECT_EQ(e.kind, RoomEvent::Kind::closed);
    EXPECT_NE(e.why.find("bye"), std::string::npos) << e.why;
  }
  EXPECT_EQ(h.events.count(), 0u);  // closing announces nothing to oneself
  // The guests' rooms keep no link.
  for (auto* g : {&g1, &g2}) {
    std::lock_guard hold(g->room->peers_mutex);
    EXPECT_TRUE(g->room->peers.empty());
  }
}

TEST(Links, GuestLeavingByCloseIsReportedLeft) {
  Squad s;
  auto& h = s.host();
  auto& g1 = s.guest();
  auto& g2 = s.guest();
  ASSERT_TRUE(s.links(h, 2));
  const std::string gone = g1.room->me;
  s.rt.run(close_room(g1.room));
  EXPECT_TRUE(h.events.wait_for(RoomEvent::left(gone)));
  EXPECT_TRUE(g2.events.wait_for(RoomEvent::left(gone)));
  // As with the host above, whoever closes its own room gets no event for it.
  EXPECT_EQ(g1.events.count(), 0u);
}

TEST(Links, ReconnectReplacesTheOldLinkWithoutALeftEvenWhenFull) {
  Squad s;
  auto& h = s.host();
  auto& g = s.guest();
  s.guest();
  s.guest();
  // All three places are taken, so a returning guest counted as a fourth would be turned away.
  ASSERT_TRUE(s.links(h, 3));
  auto endpoint = s.net->find(g.room->endpoint->id());
  auto old_link = endpoint->connections().at(0);

  // The same guest dials again on its endpoint; the host replaces the link.
  auto again = s.rt.run(endpoint->connect(h.room->endpoint->id(), room_alpn, 1s));
  ASSERT_TRUE(again.ok());
  ASSERT_TRUE(eventually([&] { return old_link->close_error().has_value(); }));
  EXPECT_EQ(old_link->close_error()->reason, "again");
  EXPECT_TRUE(s.links(h, 3));
  std::this_thread::sleep_for(20ms);  // give a wrong left the chance to appear
  // Nobody has spoken, so any event here would be a left for a guest that never went away.
  EXPECT_EQ(h.events.count(), 0u);
  (*again.value)->close(0, "done");
}

TEST(Links, FailedSendEndsOnlyThatLinksWriter) {
  Squad s;
  auto& h = s.host();
  auto& g1 = s.guest();
  auto& g2 = s.guest();
  ASSERT_TRUE(s.links(h, 2));
  auto host_end = s.net->find(h.room->endpoint->id());
  // Only the host's end of the link to g1 is made to fail; the connection itself stays up.
  for (auto& c : host_end->connections())
    if (c->remote_id() == g1.room->endpoint->id()) c->fail_sends(true);
  say(*h.room, 0, "one");
  // Waiting between the two says keeps them apart. Both use channel 0, so if queued together "one"
  // could be merged away and g2 would never hear it.
  ASSERT_TRUE(g2.events.wait_for(RoomEvent::state(h.room->me, 0, "one")));
  say(*h.room, 0, "two");
  ASSERT_TRUE(g2.events.wait_for(RoomEvent::state(h.room->me, 0, "two")));
  EXPECT_EQ(g1.events.count(), 0u);
  EXPECT_TRUE(s.links(h, 2));  // the link stays registered while its connection is up
}

TEST(Links, OversizedAndBrokenStreamsAreDroppedAndTheLinkStays) {
  Squad s;
  auto& h = s.host();
  auto& g = s.guest();
  ASSERT_TRUE(s.links(h, 1));
  auto link = s.net->find(g.room->endpoint->id())->connections().at(0);
  // The head with its 12-byte id takes 23 bytes, so this text gives 65,536 - 22 + 23 = 65,537, one
  // byte past 65,536.
  auto big = build_frame(OutMessage::state(g.room->me, 0, 100, std::make_shared<const std::string>(65'536 - 22, 'x')));
  ASSERT_EQ(big.size(), 65'537u);
  link->send_raw(big);
  link->send_broken();
  say(*g.room, 0, "small");
  ASSERT_TRUE(h.events.wait_for(RoomEvent::state(g.room->me, 0, "small")));
  // One event means that neither the oversized nor the broken stream reached the page.
  EXPECT_EQ(h.events.count(), 1u);
  EXPECT_TRUE(s.links(h, 1));
}

// A guest that sends a short id field can fit a longer text in its frame than
// the host's relayed copy, which carries the 12-byte id, may hold; the host
// must not keep a message its other guests can never read.
TEST(Links, WhatTheHostKeepsEveryGuestCanRead) {
  Squad s;
  auto& h = s.host();
  auto& g1 = s.guest();
  auto& g2 = s.guest();
  ASSERT_TRUE(s.links(h, 2));
  auto link = s.net->find(g1.room->endpoint->id())->connections().at(0);
  // With an empty id the frame stays five bytes under longest_stream; relayed with the 12-byte id
  // it would be seven bytes over.
  auto text = std::make_shared<const std::string>(longest_stream - frame_head - 5, 'x');
  auto frame = build_frame(OutMessage::state("", 0, 0, text));  // older than the say below
  ASSERT_LE(frame.size(), longest_stream);
  link->send_raw(frame);
  say(*g1.room, 0, "after");
  ASSERT_TRUE(g2.events.wait_for(RoomEvent::state(g1.room->me, 0, "after")));
  ASSERT_TRUE(h.events.wait_for(RoomEvent::state(g1.room->me, 0, "after")));
  EXPECT_FALSE(h.events.has(RoomEvent::state(g1.room->me, 0, *text)));
  // Equal counts show that the host announced nothing its guest did not get as well.
  EXPECT_EQ(h.events.count(), g2.events.count());
}

}  // namespace
}  // namespace skarvel::room::test

namespace skarvel::room::test {
namespace {

// The writer itself: what waits in the queue when it wakes goes out coalesced.
TEST(PeerWriter, DrainsTheQueueIntoAsFewFramesAsItCan) {
  struct Case {
    const char* name;
    std::vector<OutMessage> queued;
    std::vector<std::pair<std::uint8_t, std::uint64_t>> frames;  // (kind, seq) received
  } cases[] = {
      {"ten states", {}, {{1, 10}}},
      {"a state then a left", {st("bbbbbbbbbbbb", 0, 3), lf("bbbbbbbbbbbb")}, {{2, 0}}},
  };
  for (int i = 1; i <= 10; ++i) cases[0].queued.push_back(st("bbbbbbbbbbbb", 0, i));
  Runtime rt;
  for (auto& c : cases) {
    auto a = std::make_shared<MemoryConnection>(EndpointId{}, 1, std::nullopt);
    auto b = std::make_shared<MemoryConnection>(EndpointId{}, 2, std::nullopt);
    MemoryConnection::pair(a, b);
    auto queue = std::make_shared<OutQueue>();
    // Uses push and not enqueue, which would thin the queue first; the merging seen here is the
    // writer's own.
    for (auto& m : c.queued) queue->push(m);
    // Closed before the writer starts: it sends what is queued and then returns. With an open
    // queue, run would wait for it forever.
    queue->close();
    rt.run(peer_writer(queue, a));
    EXPECT_EQ(a->streams_sent(), c.frames.size()) << c.name;
    for (auto [kind, seq] : c.frames) {
      auto stream = rt.run(b->accept_uni());
      ASSERT_TRUE(stream.ok());
      auto bytes = rt.run((*stream.value)->read_to_end(longest_stream));
      ASSERT_TRUE(bytes.ok());
      auto f = parse_frame(*bytes.value);
      ASSERT_TRUE(f);
      EXPECT_EQ(f->kind, kind) << c.name;
      EXPECT_EQ(f->seq, seq) << c.name;
    }
  }
}

}  // namespace
}  // namespace skarvel::room::test
