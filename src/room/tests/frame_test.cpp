#include "fixture.h"

#include <cstdio>
#include <set>

namespace skarvel::room::test {
namespace {

std::vector<std::uint8_t> frame(std::uint8_t kind, std::uint8_t ch, std::uint64_t seq, std::string_view id,
                                std::string_view text) {
  std::vector<std::uint8_t> f{kind, ch};
  for (int i = 7; i >= 0; --i) f.push_back(static_cast<std::uint8_t>(seq >> (8 * i)));
  f.push_back(static_cast<std::uint8_t>(id.size()));
  f.insert(f.end(), id.begin(), id.end());
  f.insert(f.end(), text.begin(), text.end());
  return f;
}

TEST(Frame, LayoutOfStateAndLeft) {
  auto text = std::make_shared<const std::string>("hi");
  const auto state = build_frame(OutMessage::state("0123456789ab", 1, 0x0102030405060708ull, text));
  EXPECT_EQ(state, frame(1, 1, 0x0102030405060708ull, "0123456789ab", "hi"));
  EXPECT_EQ(state.size(), 23u + 2u);
  EXPECT_EQ(state.capacity(), state.size());
  const auto left = build_frame(OutMessage::departure("0123456789ab"));
  EXPECT_EQ(left, frame(2, 0, 0, "0123456789ab", ""));

  const auto back = parse_frame(state);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->kind, 1);
  EXPECT_EQ(back->channel, 1);
  EXPECT_EQ(back->seq, 0x0102030405060708ull);
  EXPECT_EQ(back->sender, "0123456789ab");
  EXPECT_EQ(back->payload, "hi");
}

TEST(Frame, Utf8Check) {
  struct Case {
    std::string_view text;
    bool valid;
  } cases[] = {
      {"", true}, {"plain", true}, {"\xc3\xa9", true}, {"\xe2\x82\xac", true}, {"\xf0\x9f\x98\x80", true},
      {"\xc3", false},              // cut short
      {"\xc0\xaf", false},          // overlong
      {"\xe0\x80\xaf", false},      // overlong
      {"\xed\xa0\x80", false},      // surrogate
      {"\xf4\x90\x80\x80", false},  // beyond U+10FFFF
      {"\x80", false}, {"\xff", false}, {"a\xc3(b", false},
  };
  for (const auto& c : cases) EXPECT_EQ(valid_utf8(c.text), c.valid) << ::testing::PrintToString(std::string(c.text));
}

// A room with no network: frames go straight into on_frame.
struct Bench {
  explicit Bench(bool host) {
    room = std::make_shared<Room>("aaaaaaaaaaaa", nullptr, events.sink(), host, rt.executor(), RoomLimits{});
  }
  void feed(const std::vector<std::uint8_t>& f, const LinkLife& from) { on_frame(*room, from, f); }
  std::optional<Latest> stored(const std::string& peer, std::uint8_t ch) {
    std::lock_guard hold(room->latest_mutex);
    auto found = room->latest.find({peer, ch});
    if (found == room->latest.end()) return std::nullopt;
    return found->second;
  }
  Runtime rt{1};
  Events events;
  std::shared_ptr<Room> room;
  LinkLife link{"bbbbbbbbbbbb"};
};

TEST(OnFrame, DropsMalformedFrames) {
  const std::vector<std::uint8_t> ten(10, 1);
  auto short_id_field = frame(1, 0, 1, "bbbbbbbbbbbb", "");
  short_id_field.resize(15);  // byte 10 says 12, but only 4 id bytes follow
  const std::vector<std::vector<std::uint8_t>> bad = {
      {},
      ten,
      short_id_field,
      frame(1, 0, 1, "bbbbbbbbbbb\xff", "x"),  // id not UTF-8
      frame(1, 0, 1, "bbbbbbbbbbbb", "\xc3("),  // text not UTF-8
      frame(1, 2, 1, "bbbbbbbbbbbb", "x"),      // no such channel
  };
  for (bool host : {true, false}) {
    Bench b(host);
    for (const auto& f : bad) b.feed(f, b.link);
    EXPECT_EQ(b.events.count(), 0u) << (host ? "host" : "guest");
    EXPECT_TRUE(b.room->latest.empty());
  }
}

TEST(OnFrame, KeepsOnlyTheNewestOfEachSenderAndChannel) {
  Bench b(false);
  b.feed(frame(1, 0, 7, "bbbbbbbbbbbb", "seven"), b.link);
  b.feed(frame(1, 0, 5, "bbbbbbbbbbbb", "five"), b.link);
  b.feed(frame(1, 0, 7, "bbbbbbbbbbbb", "seven again"), b.link);
  b.feed(frame(1, 1, 5, "bbbbbbbbbbbb", "voice"), b.link);  // another channel has its own numbers
  EXPECT_EQ(b.events.all(), (std::vector{RoomEvent::state("bbbbbbbbbbbb", 0, "seven"),
                                         RoomEvent::state("bbbbbbbbbbbb", 1, "voice")}));
  EXPECT_EQ(*b.stored("bbbbbbbbbbbb", 0)->text, "seven");
}

TEST(OnFrame, HostNamesTheSenderByTheConnection) {
  Bench b(true);
  b.feed(frame(1, 0, 3, "cccccccccccc", "forged"), b.link);
  EXPECT_EQ(b.events.all(), std::vector{RoomEvent::state("bbbbbbbbbbbb", 0, "forged")});
  EXPECT_FALSE(b.stored("cccccccccccc", 0));
  // Any id field at all, even an empty one, reads as the link's peer.
  b.feed(frame(1, 0, 4, "", "empty id"), b.link);
  EXPECT_EQ(*b.stored("bbbbbbbbbbbb", 0)->text, "empty id");
}

// The host names every sender in the frames it relays, so a hostile one can
// invent as many as it likes; a guest keeps at most the three others a squad
// has room for, and one who has left makes way for a newcomer.
TEST(OnFrame, GuestStoresAtMostThreeOtherSendersWhateverIdsTheHostInvents) {
  Bench b(false);
  auto id = [](int i) {
    char text[13];
    std::snprintf(text, sizeof text, "%012x", i);
    return std::string(text);
  };
  auto senders = [&] {
    std::lock_guard hold(b.room->latest_mutex);
    std::set<std::string> out;
    for (const auto& [key, entry] : b.room->latest) out.insert(key.first);
    return out;
  };
  for (int i = 1; i <= 50; ++i)
    for (std::uint8_t ch = 0; ch < 2; ++ch) b.feed(frame(1, ch, 1, id(i), "{}"), b.link);
  EXPECT_EQ(senders(), (std::set<std::string>{id(1), id(2), id(3)}));
  EXPECT_EQ(b.room->latest.size(), 6u);
  EXPECT_EQ(b.events.count(), 6u) << "only what is stored reaches the page";

  // Those already heard go on being heard.
  b.feed(frame(1, 0, 2, id(2), "newer"), b.link);
  EXPECT_EQ(*b.stored(id(2), 0)->text, "newer");

  // A departure frees one place, for the next newcomer only.
  b.feed(frame(2, 0, 0, id(1), ""), b.link);
  b.feed(frame(1, 0, 1, id(60), "sixty"), b.link);
  b.feed(frame(1, 0, 1, id(61), "sixty-one"), b.link);
  EXPECT_EQ(senders(), (std::set<std::string>{id(2), id(3), id(60)}));
  EXPECT_FALSE(b.events.has(RoomEvent::state(id(61), 0, "sixty-one")));
}

// A guest's own says sit in the same table; they take none of the three places.
TEST(OnFrame, GuestThatHasSpokenStillHearsThreeOthers) {
  Bench b(false);
  say(*b.room, 0, "mine");
  say(*b.room, 1, "my voice");
  for (const char* who : {"bbbbbbbbbbbb", "cccccccccccc", "dddddddddddd"}) b.feed(frame(1, 0, 1, who, who), b.link);
  for (const char* who : {"bbbbbbbbbbbb", "cccccccccccc", "dddddddddddd"})
    EXPECT_TRUE(b.events.has(RoomEvent::state(who, 0, who))) << who;
  b.feed(frame(1, 0, 1, "eeeeeeeeeeee", "a fourth"), b.link);
  EXPECT_FALSE(b.stored("eeeeeeeeeeee", 0));
}

TEST(OnFrame, DropsOwnFramesAndHostIgnoresLefts) {
  Bench guest(false);
  guest.feed(frame(1, 0, 1, "aaaaaaaaaaaa", "mine"), guest.link);  // relayed back to us
  guest.feed(frame(1, 0, 1, "not a short id", "x"), guest.link);
  EXPECT_EQ(guest.events.count(), 0u);

  Bench host(true);
  host.feed(frame(1, 0, 1, "", "hello"), host.link);
  host.feed(frame(2, 0, 0, "bbbbbbbbbbbb", ""), host.link);
  EXPECT_EQ(host.events.count(), 1u);
  EXPECT_TRUE(host.stored("bbbbbbbbbbbb", 0));
  // A host-side link whose own peer id is ours (another holder of the host key).
  LinkLife self{"aaaaaaaaaaaa"};
  host.feed(frame(1, 0, 1, "", "echo"), self);
  EXPECT_EQ(host.events.count(), 1u);
}

TEST(OnFrame, GuestLeftForgetsTheMemberButLateStatesStayStale) {
  Bench b(false);
  b.feed(frame(1, 0, 9, "cccccccccccc", "nine"), b.link);
  b.feed(frame(1, 1, 2, "cccccccccccc", "voice"), b.link);
  b.feed(frame(2, 0, 0, "cccccccccccc", ""), b.link);
  b.feed(frame(1, 0, 8, "cccccccccccc", "older, arrived late"), b.link);
  EXPECT_EQ(b.events.all(), (std::vector{RoomEvent::state("cccccccccccc", 0, "nine"),
                                         RoomEvent::state("cccccccccccc", 1, "voice"),
                                         RoomEvent::left("cccccccccccc")}));
  EXPECT_FALSE(b.stored("cccccccccccc", 0)->text);
}

TEST(OnFrame, NothingFromALinkThatHasLeftIsStored) {
  for (bool host : {true, false}) {
    Bench b(host);
    b.link.live = false;
    b.feed(frame(1, 0, 1, "bbbbbbbbbbbb", "late"), b.link);
    b.feed(frame(2, 0, 0, "cccccccccccc", ""), b.link);
    EXPECT_TRUE(b.room->latest.empty());
    EXPECT_EQ(b.events.count(), 0u);
  }
}

}  // namespace
}  // namespace skarvel::room::test
