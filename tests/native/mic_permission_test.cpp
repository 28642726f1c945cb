// The kept microphone answer: what a file must hold to count, writing it, and
// the once-only question with requests waiting on it.
#include "webview/mic_permission.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using skarvel::webview::MicAnswer;
using skarvel::webview::MicPermission;
using skarvel::webview::mic_answer_file;
using skarvel::webview::read_mic_answer;
using skarvel::webview::store_mic_answer;

namespace {

// Gives each test its own temporary folder, removed again afterwards. SetUp only works out the
// path of the answer file inside "data" and does not create that folder, so a test can leave it
// missing, fill it through write(), or put a plain file in its place to make storing fail.
class Folder : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the XXXXXX in place, so it needs a writable string, and t holds the real
    // folder name only after the call.
    std::string t = (fs::temp_directory_path() / "skarvel-mic-XXXXXX").string();
    ASSERT_NE(::mkdtemp(t.data()), nullptr);
    dir = t;
    file = mic_answer_file(dir / "data");
  }
  void TearDown() override { fs::remove_all(dir); }
  void write(const std::string& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
  }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(file.parent_path())) out.push_back(e.path().filename().string());
    return out;
  }
  fs::path dir, file;
};

TEST_F(Folder, OnlyTheExactBytesOfAnAnswerCount) {
  EXPECT_EQ(read_mic_answer(file), MicAnswer::none) << "no file";
  // Each case replaces the whole file. The one with length 19 is the 18 bytes of a valid allow
  // line plus a NUL; the length is spelled out because a string built from the bare literal would
  // stop at that NUL.
  const std::vector<std::pair<std::string, MicAnswer>> cases = {
      {"squad-voice allow\n", MicAnswer::allow},
      {"squad-voice deny\n", MicAnswer::deny},
      {"", MicAnswer::none},
      {"squad-voice allow", MicAnswer::none},                        // torn before its end
      {"squad-voice allo", MicAnswer::none},
      {"squad-voice allow\n\n", MicAnswer::none},
      {"squad-voice allow\nsquad-voice allow\n", MicAnswer::none},
      {"squad-voice allow \n", MicAnswer::none},
      {"Squad-voice allow\n", MicAnswer::none},
      {"squad-voice allow\r\n", MicAnswer::none},
      {std::string("squad-voice allow\n\0", 19), MicAnswer::none},
      {"allow\n", MicAnswer::none},
      {"squad-voice yes\n", MicAnswer::none},
      {std::string(4096, 'a'), MicAnswer::none},
      {"squad-voice allow\n" + std::string(40, ' '), MicAnswer::none},  // past the read buffer
  };
  for (const auto& [bytes, want] : cases) {
    write(bytes);
    EXPECT_EQ(read_mic_answer(file), want) << '"' << bytes << '"';
  }
}

TEST_F(Folder, NotAPlainFileIsNoAnswer) {
  fs::create_directories(file);
  EXPECT_EQ(read_mic_answer(file), MicAnswer::none) << "a folder";
  // The folder is empty, so remove() takes it away but leaves its parent, which the link below
  // needs.
  fs::remove(file);
  fs::path elsewhere = dir / "elsewhere";
  // The target holds a valid answer, so only the link itself can be the reason for none.
  std::ofstream(elsewhere) << "squad-voice allow\n";
  fs::create_symlink(elsewhere, file);
  EXPECT_EQ(read_mic_answer(file), MicAnswer::none) << "a link to an answer somewhere else";
}

TEST_F(Folder, StoringReplacesWholeAndLeavesNothingElse) {
  EXPECT_EQ(store_mic_answer(file, MicAnswer::deny), "") << "the folder is made";
  EXPECT_EQ(read_mic_answer(file), MicAnswer::deny);
  EXPECT_EQ(store_mic_answer(file, MicAnswer::allow), "");
  EXPECT_EQ(read_mic_answer(file), MicAnswer::allow);
  EXPECT_EQ(names(), std::vector<std::string>{"microphone-answer"}) << "no temporary file is left";
  // Checked after the second store, so the owner-only mode must hold for a replaced file too. The
  // mask drops the file type bits from st_mode.
  struct stat st{};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_NE(store_mic_answer(file, MicAnswer::none), "");
  EXPECT_EQ(read_mic_answer(file), MicAnswer::allow) << "nothing is no answer to write";
}

TEST_F(Folder, AnUnwritableFolderFailsWithItsReason) {
  // A plain file in the folder's place makes storing fail even for root, which permission bits
  // would not stop.
  std::ofstream(dir / "data") << "a file where the folder should be";
  std::string why = store_mic_answer(file, MicAnswer::allow);
  EXPECT_NE(why, "");
  EXPECT_NE(why.find("data"), std::string::npos) << why;
}

// Counts the questions put and records the decisions in order. The callbacks hold it by reference,
// so it must outlive any request still waiting; the tests declare it before the MicPermission.
struct Asked {
  int asks = 0;
  std::vector<bool> decided;
};

void ask_for(MicPermission& p, Asked& a) {
  p.request([&a](bool allow) { a.decided.push_back(allow); }, [&a] { a.asks++; });
}

TEST_F(Folder, AskedOnceRequestsWaitAndTheAnswerIsKept) {
  for (bool allow : {true, false}) {
    // Clears the answer kept by the allow round; otherwise the deny round would start with it and
    // never ask.
    fs::remove_all(file.parent_path());
    Asked a;
    MicPermission p(file);
    ask_for(p, a);
    ask_for(p, a);
    EXPECT_EQ(a.asks, 1) << "one question for both";
    EXPECT_TRUE(a.decided.empty()) << "denied until answered: nothing is allowed yet";
    EXPECT_TRUE(p.asking());
    p.answer(allow);
    EXPECT_EQ(a.decided, (std::vector<bool>{allow, allow}));
    EXPECT_FALSE(p.asking());
    ask_for(p, a);
    EXPECT_EQ(a.asks, 1) << "not asked again this run";
    EXPECT_EQ(a.decided.size(), 3u);
    EXPECT_EQ(a.decided.back(), allow);

    Asked b;
    // A second object on the same file stands for a restart: the file is all that carries the
    // answer over.
    MicPermission next_run(file);
    EXPECT_EQ(next_run.answer_now(), allow ? MicAnswer::allow : MicAnswer::deny);
    ask_for(next_run, b);
    EXPECT_EQ(b.asks, 0) << "nor in the next run";
    EXPECT_EQ(b.decided, std::vector<bool>{allow});
  }
}

TEST_F(Folder, AQuestionClosedUnansweredRefusesAndAsksAgain) {
  Asked a;
  MicPermission p(file);
  ask_for(p, a);
  // Dismissing decides the waiting request with false but settles nothing, so the next request
  // raises asks to 2.
  p.dismissed();
  EXPECT_EQ(a.decided, std::vector<bool>{false});
  EXPECT_FALSE(fs::exists(file)) << "no answer kept";
  ask_for(p, a);
  EXPECT_EQ(a.asks, 2);
  p.answer(true);
  EXPECT_EQ(a.decided, (std::vector<bool>{false, true}));
}

TEST_F(Folder, AnAnswerThatCannotBeWrittenHoldsForTheRun) {
  std::ofstream(dir / "data") << "not a folder";
  Asked a;
  MicPermission p(file);
  ask_for(p, a);
  p.answer(true);
  EXPECT_NE(p.store_error(), "");
  EXPECT_EQ(a.decided, std::vector<bool>{true});
  ask_for(p, a);
  EXPECT_EQ(a.asks, 1);
  EXPECT_EQ(a.decided.back(), true);
}

TEST_F(Folder, ARequestMadeWhileDecidingGetsTheAnswer) {
  MicPermission p(file);
  std::vector<bool> decided;
  int asks = 0;
  p.request(
      [&](bool allow) {
        decided.push_back(allow);
        // Made from inside the first decision callback, while answer() is still running. The
        // answer must already be in force by then, or this request would ask a second time or be
        // left waiting; decided must hold both values once answer() returns.
        p.request([&](bool again) { decided.push_back(again); }, [&] { asks++; });
      },
      [&] { asks++; });
  p.answer(true);
  EXPECT_EQ(decided, (std::vector<bool>{true, true}));
  EXPECT_EQ(asks, 1);
}

}  // namespace
