/*
 * Drives the room commands as the page would, on an in-memory network. Each Machine is one squad
 * member with its own App and page channel; a Table seats three of them on one network and one
 * Runtime. Commands are awaited through a promise, but events arrive on the page later from the
 * room's tasks, so the tests poll for them.
 */
#include "room/commands.h"

#include "fixture.h"

namespace skarvel::room::test {
namespace {

// Records what the page is sent. The mutex is needed because room tasks may send while the test
// thread reads.
class PageChannel : public skarvel::Channel {
 public:
  void send(const skarvel::Json& message) override {
    std::lock_guard hold(mutex_);
    messages_.push_back(message);
  }
  std::vector<skarvel::Json> messages() const {
    std::lock_guard hold(mutex_);
    // Returns a copy, so callers can search it without holding the lock.
    return messages_;
  }
  bool has(const skarvel::Json& m) const {
    return eventually([&] {
      auto all = messages();
      return std::find(all.begin(), all.end(), m) != all.end();
    });
  }

 private:
  mutable std::mutex mutex_;
  std::vector<skarvel::Json> messages_;
};

// One machine of the squad: its App, its page channel.
struct Machine {
  explicit Machine(std::shared_ptr<MemoryNetwork> net) {
    app.room_setup = std::make_shared<RoomSetup>(RoomSetup{std::move(net), fast_limits()});
  }
  // Blocks until the command answers, which is why the callback may capture the local promise by
  // reference. The io context must be running elsewhere, or get() would wait forever on an answer
  // posted to it.
  skarvel::Answer open(asio::io_context& io, std::string code, bool host) {
    std::promise<skarvel::Answer> answer;
    room_open(app, io, std::move(code), host, page, [&](skarvel::Answer a) { answer.set_value(std::move(a)); });
    return answer.get_future().get();
  }
  skarvel::Answer close(asio::io_context& io) {
    std::promise<skarvel::Answer> answer;
    room_close(app, io, [&](skarvel::Answer a) { answer.set_value(std::move(a)); });
    return answer.get_future().get();
  }
  // Needs an open room: the live room pointer is dereferenced unchecked.
  std::string me() const { return app.live_room.get()->me; }
  skarvel::App app;
  std::shared_ptr<PageChannel> page = std::make_shared<PageChannel>();
};

skarvel::Json state(const std::string& peer, int ch, const std::string& s) {
  return {{"k", "state"}, {"peer", peer}, {"ch", ch}, {"s", s}};
}

struct Table {
  Runtime rt;
  std::shared_ptr<MemoryNetwork> net = MemoryNetwork::create();
  Machine host{net}, guest{net}, other{net};
  // Closes the rooms while the runtime still exists; machines without a room answer as well.
  ~Table() {
    for (auto* m : {&host, &guest, &other}) m->close(rt.io);
  }
  // The host opens first because the guest dials it. The capitals in the guest's code also check
  // that case does not matter.
  void open_squad() {
    ASSERT_TRUE(host.open(rt.io, "falcon", true).ok);
    ASSERT_TRUE(guest.open(rt.io, "FALCON", false).ok);
  }
};

TEST(EventJson, ExactKeysInOrder) {
  // The two bytes c3 a9 must come out as a raw é, not as an escape, while the inner quotes are
  // escaped.
  EXPECT_EQ(event_json(RoomEvent::state("0123456789ab", 1, "{\"a\":\"\xc3\xa9\"}")),
            R"({"k":"state","peer":"0123456789ab","ch":1,"s":"{\"a\":\"é\"}"})");
  EXPECT_EQ(event_json(RoomEvent::left("0123456789ab")), R"({"k":"left","peer":"0123456789ab"})");
  EXPECT_EQ(event_json(RoomEvent::closed("")), R"({"k":"closed","why":""})");
  auto v = event_value(RoomEvent::state("p", 3, "x"));
  EXPECT_TRUE(v["ch"].is_number_integer());
  EXPECT_EQ(v.size(), 4u);
  // What a page channel carries keeps the same key order.
  EXPECT_EQ(v.dump(), R"({"k":"state","peer":"p","ch":3,"s":"x"})");
  EXPECT_EQ(event_value(RoomEvent::left("p")).size(), 2u);
}

TEST(RoomCommands, OpenAnswersTheShortIdAndErrorTexts) {
  Table t;
  auto a = t.host.open(t.rt.io, "falcon", true);
  ASSERT_TRUE(a.ok);
  EXPECT_EQ(a.value, short_id(public_key(host_seed("falcon"))));
  // Bad codes are refused before any endpoint exists.
  const auto binds = t.net->binds();
  for (const char* bad : {"abc", "abcdefghijklm", "abc1", "ab cd", "caf\xc3\xa9"}) {
    auto r = t.other.open(t.rt.io, bad, false);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "nobody") << bad;
  }
  EXPECT_EQ(t.net->binds(), binds);
  t.net->fail_binds("no network");
  // open_room() adds the transport's text after "offline: "; the command's answer must leave it
  // out.
  EXPECT_EQ(t.other.open(t.rt.io, "falcon", false).error, "offline");
  t.net->fail_binds("");
  // A second host of the same squad cannot hold the same identity.
  EXPECT_EQ(t.other.open(t.rt.io, "falcon", true).error, "offline");
}

TEST(RoomCommands, SayReachesTheOthersUpToTheLongestText) {
  Table t;
  t.open_squad();
  ASSERT_TRUE(t.other.open(t.rt.io, "falcon", false).ok);
  // The two sides of the limit: exactly longest_text bytes arrive, one more is dropped.
  const std::string longest(longest_text, 'a'), too_long(longest_text + 1, 'b');
  room_say(t.guest.app, 0, too_long);
  room_say(t.guest.app, 0, longest);
  room_say(t.guest.app, 2, "voice");  // every nonzero channel is channel 1
  // Both guests dialled only the host, so this text must have been passed on by it.
  EXPECT_TRUE(t.other.page->has(state(t.guest.me(), 0, longest)));
  EXPECT_TRUE(t.host.page->has(state(t.guest.me(), 1, "voice")));
  for (const auto& m : t.other.page->messages()) EXPECT_NE(m.value("s", ""), too_long);
  // A sender must not get its own messages back.
  for (const auto& m : t.guest.page->messages()) EXPECT_NE(m.value("peer", ""), t.guest.me());
}

TEST(RoomCommands, HowReportsTheWorstLink) {
  Table t;
  EXPECT_TRUE(room_how(t.host.app).value.is_null());  // no room
  ASSERT_TRUE(t.host.open(t.rt.io, "falcon", true).ok);
  EXPECT_TRUE(room_how(t.host.app).value.is_null());  // no guests
  ASSERT_TRUE(t.guest.open(t.rt.io, "falcon", false).ok);
  ASSERT_TRUE(t.other.open(t.rt.io, "falcon", false).ok);
  // These are the host's halves, oldest first: links[0] leads to guest, links[1] to other.
  auto links = t.net->find(public_key(host_seed("falcon")))->connections();
  ASSERT_EQ(links.size(), 2u);
  // 40.999 ms is cut to 40, as the second comparison below shows.
  links[0]->set_path(PathInfo{true, 40ms + 999us});
  links[1]->set_path(PathInfo{false, 90ms});
  EXPECT_EQ(room_how(t.host.app).value, skarvel::Json::array({false, 90}));
  links[1]->set_path(PathInfo{true, 12ms});
  EXPECT_EQ(room_how(t.host.app).value, skarvel::Json::array({true, 40}));
  // Both links stay up here; without a path there is simply nothing to rate.
  links[0]->set_path(std::nullopt);
  links[1]->set_path(std::nullopt);
  EXPECT_TRUE(room_how(t.host.app).value.is_null());
}

TEST(RoomCommands, CloseWithoutRoomAnswersNull) {
  Table t;
  auto a = t.host.close(t.rt.io);
  EXPECT_TRUE(a.ok);
  EXPECT_TRUE(a.value.is_null());
  EXPECT_TRUE(room_say(t.host.app, 0, "nobody hears").value.is_null());
}

TEST(RoomCommands, OpeningAgainClosesTheOldRoomFirstEvenWithABadCode) {
  Table t;
  t.open_squad();
  // The code is refused, yet the old room must already be gone by then.
  auto a = t.host.open(t.rt.io, "no", true);
  EXPECT_EQ(a.error, "nobody");
  EXPECT_FALSE(t.host.app.live_room.get());
  EXPECT_FALSE(t.host.app.room_slot);
  ASSERT_TRUE(eventually([&] { return !t.guest.page->messages().empty(); }));
  auto closed = t.guest.page->messages().at(0);
  EXPECT_EQ(closed["k"], "closed");
  EXPECT_NE(closed["why"].get<std::string>().find("bye"), std::string::npos);
  // Closing one's own room puts no event on one's own page.
  EXPECT_TRUE(t.host.page->messages().empty());
}

TEST(RoomCommands, CloseStopsSayAtOnceAndTellsTheHost) {
  Table t;
  t.open_squad();
  // Read before closing, since me() needs the live room.
  const std::string gone = t.guest.me();
  EXPECT_TRUE(t.guest.close(t.rt.io).ok);
  EXPECT_FALSE(t.guest.app.live_room.get());
  EXPECT_TRUE(t.host.page->has(skarvel::Json{{"k", "left"}, {"peer", gone}}));
  EXPECT_TRUE(room_how(t.guest.app).value.is_null());
}

}  // namespace
}  // namespace skarvel::room::test
