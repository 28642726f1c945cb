/*
 * Sends calls through dispatch_command as the page would and checks the answers and the App slots
 * left behind. The fixture supplies a fake window, a recording channel and a runtime that no
 * worker thread runs. A command that answers at once has therefore filled `answers` by the time
 * send returns, while a task's answer appears only after settle has run the queue on the test's
 * own thread. `answers` keeps growing, so a test that counts from one again clears it first.
 */
#include "commands.h"

#include "room/memory_transport.h"
#include "room/setup.h"
#include "update/updater.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace skarvel {
namespace {

// The two throwing switches reach the two catch blocks of full_screen. Both throws come before any
// change, so full keeps its former value.
class FakeWindow : public Window {
 public:
  bool full = false;
  bool refuse = false;      // set_fullscreen throws
  bool cannot_ask = false;  // is_fullscreen throws
  bool is_fullscreen() override {
    if (cannot_ask) throw std::runtime_error("no answer");
    return full;
  }
  void set_fullscreen(bool on) override {
    if (refuse) throw std::runtime_error("refused");
    full = on;
  }
};

// Keeps a copy of each message in order, without a lock, so sends must come from the thread that
// runs the test.
class RecordingChannel : public Channel {
 public:
  std::vector<Json> sent;
  void send(const Json& m) override { sent.push_back(m); }
};

class CommandsTest : public ::testing::Test {
 protected:
  CommandsTest() { config.version = "1.0.0"; }

  // Dispatches a call with JSON args; the answer lands in `answers`.
  bool send(const std::string& name, Json args = Json::object()) {
    Call call;
    call.command = name;
    call.args = std::move(args);
    call.window = &window;
    // Only the text ch-1 names a channel. Another value, such as 7 or "nope", resolves to nullptr,
    // which the argument reader reports as an error.
    call.channel = [this](const Json& v) -> ChannelRef { return v == "ch-1" ? channel : nullptr; };
    call.respond = [this](Answer a) { answers.push_back(std::move(a)); };
    return dispatch_command(context, std::move(call));
  }
  // Runs the tasks started so far.
  void settle() {
    // run leaves the context stopped once its work runs out, and run on a stopped context returns
    // at once, so without restart a second settle would execute nothing.
    runtime.restart();
    runtime.run();
  }
  std::string only_error() {
    EXPECT_EQ(answers.size(), 1u);
    // EXPECT_EQ does not end the function, so an empty list must be caught before answers[0] is
    // read.
    if (answers.empty()) return "(no answer)";
    EXPECT_FALSE(answers[0].ok);
    return answers[0].error;
  }

  App app;
  Config config;
  // Declared after app and so destroyed before it: tasks still queued, which may hold references
  // to app, go first.
  asio::io_context runtime;
  // Holds references, so a change a test makes to app or config is seen by the next send.
  CommandContext context{app, config, runtime};
  FakeWindow window;
  std::shared_ptr<RecordingChannel> channel = std::make_shared<RecordingChannel>();
  std::vector<Answer> answers;
};

// Names match whole and by case, so a capital letter, a hyphen for the underscore, an added letter
// or a bare prefix all miss.
TEST_F(CommandsTest, NamesOutsideTheTableAreLeftToTheShell) {
  for (const char* name : {"Version", "VERSION", "save-file", "", "room_opens", "update", "is_fullscreen"}) {
    Call call;
    call.command = name;
    bool answered = false;
    call.respond = [&](Answer) { answered = true; };
    EXPECT_FALSE(dispatch_command(context, std::move(call))) << name;
    EXPECT_FALSE(answered) << name;
    // Reading call after std::move is valid here: the move is only a cast to an rvalue reference,
    // and dispatch_command returns false before it takes anything out.
    ASSERT_TRUE(call.respond) << "the call must be left untouched: " << name;
  }
}

TEST_F(CommandsTest, VersionAnswersTheConfiguredVersionAtOnce) {
  ASSERT_TRUE(send("version"));
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_TRUE(answers[0].ok);
  EXPECT_EQ(answers[0].value, Json("1.0.0"));
}

TEST_F(CommandsTest, FullScreenTwiceReturnsToTheFormerModeAndAlwaysAnswersNull) {
  ASSERT_TRUE(send("full_screen"));
  EXPECT_TRUE(window.full);
  ASSERT_TRUE(send("full_screen"));
  EXPECT_FALSE(window.full);

  window.refuse = true;
  ASSERT_TRUE(send("full_screen"));
  EXPECT_FALSE(window.full);

  window.refuse = false;
  window.cannot_ask = true;  // taken as "not full screen": the window goes full screen
  ASSERT_TRUE(send("full_screen"));
  EXPECT_TRUE(window.full);

  // The refused switch and the failed question count too, since the command catches both
  // exceptions and still answers null.
  ASSERT_EQ(answers.size(), 4u);
  for (const auto& a : answers) {
    EXPECT_TRUE(a.ok);
    EXPECT_TRUE(a.value.is_null());
  }
}

TEST_F(CommandsTest, BenchLogTakesOneTextAndDropsIt) {
  ASSERT_TRUE(send("bench_log", {{"", "frame 16.6 ms"}}));
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_TRUE(answers[0].ok);
  EXPECT_TRUE(answers[0].value.is_null());
}

// The error is compared as a whole text, so a change to the wording in the argument reader has to
// be made here too.
struct ArgCase {
  std::string command;
  Json args;
  std::string error;
};

// Arguments are read in parameter order and reading stops at the first failure. With host "yes"
// and on 1 both are wrong, but on is never looked at, so the error names host.
TEST_F(CommandsTest, ArgumentErrorsNameTheCommandAndTheFirstBadKey) {
  // For ch, 256 and -1 are integers out of range and the message quotes the value, while 1.5 is
  // not an integer and is reported by type. 255 is still accepted, so that case fails on s
  // instead.
  const std::vector<ArgCase> cases = {
      {"bench_log", {{"", 5}}, "invalid args `` for command `bench_log`: expected a string, found number"},
      {"bench_log", Json::object(), "invalid args `` for command `bench_log`: command bench_log missing required key "},
      {"update_fetch", Json::object(),
       "invalid args `on` for command `update_fetch`: command update_fetch missing required key on"},
      {"update_fetch", {{"on", 7}}, "invalid args `on` for command `update_fetch`: expected a channel, found number"},
      {"room_open", {{"host", true}, {"on", "ch-1"}},
       "invalid args `code` for command `room_open`: command room_open missing required key code"},
      {"room_open", {{"code", 123456}}, "invalid args `code` for command `room_open`: expected a string, found number"},
      {"room_open", {{"code", "ABCDEF"}, {"on", "ch-1"}},
       "invalid args `host` for command `room_open`: command room_open missing required key host"},
      {"room_open", {{"code", "ABCDEF"}, {"host", "yes"}, {"on", 1}},
       "invalid args `host` for command `room_open`: expected a boolean, found string"},
      {"room_open", {{"code", "ABCDEF"}, {"host", false}, {"on", "nope"}},
       "invalid args `on` for command `room_open`: expected a channel, found string"},
      {"room_say", {{"s", "hi"}}, "invalid args `ch` for command `room_say`: command room_say missing required key ch"},
      {"room_say", {{"ch", 256}, {"s", "hi"}}, "invalid args `ch` for command `room_say`: expected a whole number 0..255, found 256"},
      {"room_say", {{"ch", -1}, {"s", "hi"}}, "invalid args `ch` for command `room_say`: expected a whole number 0..255, found -1"},
      {"room_say", {{"ch", 1.5}, {"s", "hi"}},
       "invalid args `ch` for command `room_say`: expected a whole number 0..255, found number"},
      {"room_say", {{"ch", "0"}, {"s", "hi"}},
       "invalid args `ch` for command `room_say`: expected a whole number 0..255, found string"},
      {"room_say", {{"ch", 0}}, "invalid args `s` for command `room_say`: command room_say missing required key s"},
      {"room_say", {{"ch", 255}, {"s", nullptr}}, "invalid args `s` for command `room_say`: expected a string, found null"},
  };
  for (const auto& c : cases) {
    answers.clear();
    // A call with bad arguments still counts as handled, so dispatch returns true.
    ASSERT_TRUE(send(c.command, c.args)) << c.command;
    // Argument errors are answered at once, before any task starts.
    ASSERT_EQ(answers.size(), 1u) << c.command << " " << c.args.dump();
    EXPECT_FALSE(answers[0].ok);
    EXPECT_EQ(answers[0].error, c.error) << c.args.dump();
  }
}

// The call is built by hand because send always sets a window; here the pointer keeps its nullptr
// default.
TEST_F(CommandsTest, FullScreenWithoutACallingWindowIsAnArgumentError) {
  Call call;
  call.command = "full_screen";
  call.respond = [this](Answer a) { answers.push_back(std::move(a)); };
  ASSERT_TRUE(dispatch_command(context, std::move(call)));
  EXPECT_EQ(only_error(), "invalid args `window` for command `full_screen`: no calling window");
}

// send leaves raw false and the body empty, so the name arrives only as a JSON argument.
TEST_F(CommandsTest, SaveFileRefusesAJsonBody) {
  ASSERT_TRUE(send("save_file", {{"name", "film.mp4"}}));
  EXPECT_EQ(only_error(), "nothing to save");
}

// The table hands the four room commands to the rooms: at once without a
// room, and as tasks under the room lock for opening and closing.
TEST_F(CommandsTest, RoomCommandsReachTheRooms) {
  // Set before the first send, so the rooms opened below use an in-memory network.
  app.room_setup = std::make_shared<room::RoomSetup>(room::RoomSetup{room::MemoryNetwork::create(), {}});
  ASSERT_TRUE(send("room_say", {{"ch", 0}, {"s", "{}"}}));
  ASSERT_TRUE(send("room_how"));
  ASSERT_EQ(answers.size(), 2u) << "room_say and room_how answer at once";
  for (const auto& a : answers) EXPECT_TRUE(a.ok && a.value.is_null());

  answers.clear();
  // The code is a valid string, so it passes the argument check; the refusal comes from the room
  // code.
  ASSERT_TRUE(send("room_open", {{"code", "abc1"}, {"host", true}, {"on", "ch-1"}}));
  settle();
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].error, "nobody") << "a code with a digit is refused";

  answers.clear();
  // Both are started before settle and take the same room lock, so the close waits for the open
  // and the answers arrive in that order.
  ASSERT_TRUE(send("room_open", {{"code", "falcon"}, {"host", true}, {"on", "ch-1"}}));
  ASSERT_TRUE(send("room_close"));
  EXPECT_TRUE(answers.empty()) << "room_open and room_close run as tasks";
  settle();
  ASSERT_EQ(answers.size(), 2u);
  ASSERT_TRUE(answers[0].ok);
  EXPECT_EQ(answers[0].value.get<std::string>().size(), 12u) << "the own short id";
  EXPECT_TRUE(answers[1].ok && answers[1].value.is_null());
  EXPECT_FALSE(app.live_room.get()) << "closed";
  // A successful try_lock also takes the lock, and nothing here gives it back, so further room
  // tasks in this test would wait forever.
  EXPECT_TRUE(app.room_slot_lock.try_lock()) << "the room lock is released";
}

// The update slots' state machine; no network is reached by these calls.
TEST_F(CommandsTest, UpdateSlotsBeforeAndBetweenChecks) {
  // The channel argument is valid, so the call gets past the argument check and fails inside the
  // task, on the empty slot.
  ASSERT_TRUE(send("update_fetch", {{"on", "ch-1"}}));
  EXPECT_TRUE(answers.empty()) << "update_fetch runs as a task";
  settle();
  EXPECT_EQ(only_error(), "nothing to fetch");

  answers.clear();
  ASSERT_TRUE(send("update_install"));
  EXPECT_EQ(only_error(), "nothing to install");

  // A check found something, nothing fetched: the handle is dropped.
  auto found = std::make_shared<UpdateHandle>();
  found->version = "1.1.0";
  app.pending_update.set(found);
  answers.clear();
  ASSERT_TRUE(send("update_install"));
  EXPECT_EQ(only_error(), "not fetched yet");
  EXPECT_FALSE(app.pending_update.get());
  answers.clear();
  // The same call gets a different error this time because the first attempt already emptied the
  // pending slot.
  ASSERT_TRUE(send("update_install"));
  EXPECT_EQ(only_error(), "nothing to install");
  EXPECT_TRUE(channel->sent.empty());
}

TEST_F(CommandsTest, AFailedCheckLeavesThePendingUpdateAsItWas) {
  auto found = std::make_shared<UpdateHandle>();
  app.pending_update.set(found);
  // The settings are copied out of config when the call is dispatched, so endpoints must be set
  // before send, not before settle.
  config.updater.endpoints = {};  // nothing to ask
  ASSERT_TRUE(send("update_check"));
  EXPECT_TRUE(answers.empty()) << "update_check runs as a task";
  settle();
  EXPECT_EQ(only_error(), "no update endpoint is configured");
  // Compares pointers: the slot must hold the very same handle, neither cleared nor replaced.
  EXPECT_EQ(app.pending_update.get(), found);

  config.updater.endpoints = {"http://127.0.0.1:1/latest.json"};  // plain http is refused before any connection
  answers.clear();
  ASSERT_TRUE(send("update_check"));
  settle();
  EXPECT_EQ(only_error(), "refusing a download that is not https: http://127.0.0.1:1/latest.json");
  EXPECT_EQ(app.pending_update.get(), found);
}

TEST_F(CommandsTest, AnInstallThatFailsVerificationEmptiesBothSlotsAndKeepsTheExecutable) {
  auto found = std::make_shared<UpdateHandle>();
  found->version = "1.1.0";
  found->signature = "not base64!";
  app.pending_update.set(found);
  // With a package in this slot the install gets past "not fetched yet" and reaches verification.
  app.fetched_update.set(std::vector<std::uint8_t>{1, 2, 3});
  // The spaces lie outside the Base64 alphabet. The signature is malformed too, so the expected
  // error also shows that the key is examined first.
  config.updater.pubkey = "also not a key";
  ASSERT_TRUE(send("update_install"));
  EXPECT_EQ(only_error(), "invalid public key: not Base64");
  // A failed install consumes both the handle and the package, so another attempt has to begin
  // with a new check.
  EXPECT_FALSE(app.pending_update.get());
  EXPECT_FALSE(app.fetched_update.get());
}

}  // namespace
}  // namespace skarvel
