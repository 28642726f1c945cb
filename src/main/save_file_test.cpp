/*
 * Checks the film-saving code at two levels: the pure name functions through tables of inputs, and
 * the save_file command through a fixture that gives each test its own home folder. The fixture
 * points HOME at a fresh temporary folder, save() builds a raw call as the page would send it, and
 * the tests compare the answer and the folder's listing with what they expect. One test calls
 * save_film directly, because it needs the hook between choosing a name and writing. The
 * environment belongs to the whole process, so these tests cannot share it with others running at
 * the same time.
 */
#include "save_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>

namespace skarvel {
namespace {
namespace fs = std::filesystem;

// Nothing is decoded at this stage: "%2C" loses only its percent sign, and both UTF-8 bytes of an
// accented letter are dropped.
TEST(CleanFilmName, KeepsOnlyTheAllowedCharactersUpToTheLimit) {
  struct Case {
    std::string in;
    std::size_t limit;
    std::string out;
  } cases[] = {
      {"Skarvel Down.webm", 90, "Skarvel Down.webm"},
      {"a/b\\c:d*e?f\"g<h>i|j", 90, "abcdefghij"},
      {"é_ü-x.mp4", 90, "_-x.mp4"},
      {"%2C", 90, "2C"},
      {"abc/def", 4, "abcd"},  // the limit counts kept characters only
      {"abcdef", 0, ""},
      {"tab\there", 90, "tabhere"},
  };
  for (const auto& c : cases) EXPECT_EQ(clean_film_name(c.in, c.limit), c.out) << c.in;
}

// The rows fix the order of the steps: "%20" becomes a blank, the text is cleaned and cut to 90,
// outer blanks and dots are trimmed, and only then is the extension split off. That is why ".webm"
// turns into the stem "webm" with the default extension.
TEST(FilmName, FromTheHeaderToStemAndExtension) {
  // Exactly the length limit. With ".webm" added, 87 letters make 92 characters and lose the last
  // two, while 85 letters make 90 and pass whole.
  const std::string ninety(90, 'a');
  struct Case {
    std::optional<std::string> header;
    std::string file;  // "{stem}.{ext}", or the error
  } cases[] = {
      {"Skarvel%20Down.webm", "Skarvel Down.webm"},
      {std::nullopt, "Skarvel.mp4"},
      {"Film\x7f.webm", "Skarvel.mp4"},          // outside visible ASCII: as if absent
      {"Caf\xc3\xa9.webm", "Skarvel.mp4"},
      {"Tabbed\tname.webm", "Tabbedname.webm"},  // a tab is allowed, then cleaned away
      {"film.WEBM", "not a film"},
      {"film.mov", "not a film"},
      {"film", "film.mp4"},
      {".webm", "webm.mp4"},
      {"a.b.webm", "a.b.webm"},
      {"  ..film.mp4.. ", "film.mp4"},
      {"", ".mp4"},
      {"???", ".mp4"},
      {"a%2Cb.mp4", "a2Cb.mp4"},    // no escape but %20 is decoded
      {"a%2520b.mp4", "a2520b.mp4"},
      {"%20%20x%20.webm", "x .webm"},  // inner blanks stay
      {ninety + ".webm", ninety + ".mp4"},                         // cut before its extension: takes mp4
      {std::string(87, 'a') + ".webm", "not a film"},             // cut to ".we"
      {std::string(85, 'a') + ".webm", std::string(85, 'a') + ".webm"},
  };
  for (const auto& c : cases) {
    const FilmName n = film_name(c.header);
    // Candidate 1 carries no number, so it shows stem and extension as they are; a refused name
    // shows its error instead.
    const std::string got = n.error.empty() ? film_candidate(n, 1) : n.error;
    EXPECT_EQ(got, c.file) << (c.header ? *c.header : "(no header)");
  }
}

TEST(FilmName, NumberedCandidates) {
  const FilmName n{"Skarvel Down", "webm", {}};
  EXPECT_EQ(film_candidate(n, 1), "Skarvel Down.webm");
  EXPECT_EQ(film_candidate(n, 2), "Skarvel Down 2.webm");
  EXPECT_EQ(film_candidate(n, 499), "Skarvel Down 499.webm");
}

// Each undecodable byte gets its own U+FFFD (ef bf bd in UTF-8), so the two-byte overlong form
// gives two and the three-byte surrogate gives three.
TEST(DisplayPath, ReplacesWhatIsNotUtf8) {
  EXPECT_EQ(display_path("/home/\xc3\xa9l\xc3\xa8ve/Downloads/a.mp4"), "/home/\xc3\xa9l\xc3\xa8ve/Downloads/a.mp4");
  EXPECT_EQ(display_path("/x\xff/a.mp4"), "/x\xef\xbf\xbd/a.mp4");
  EXPECT_EQ(display_path("/x\xc0\xaf"), "/x\xef\xbf\xbd\xef\xbf\xbd");  // an overlong "/"
  EXPECT_EQ(display_path("/x\xed\xa0\x80"), "/x\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd");  // a surrogate
}

// A Downloads folder of its own under a fresh HOME.
class SaveFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/skarvel-save-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    home = tmpl;
    downloads = home / "Downloads";
    fs::create_directory(downloads);
    // The old values are copied into strings, because the pointer from getenv may not survive the
    // setenv below. An empty optional means the variable was not set.
    if (const char* h = std::getenv("HOME")) old_home = h;
    if (const char* x = std::getenv("XDG_CONFIG_HOME")) old_xdg = x;
    setenv("HOME", home.c_str(), 1);
    // A configuration folder set by the account running the tests could name another Downloads
    // folder, so only the one under the new HOME may count.
    unsetenv("XDG_CONFIG_HOME");
  }
  void TearDown() override {
    if (old_home) setenv("HOME", old_home->c_str(), 1); else unsetenv("HOME");
    if (old_xdg) setenv("XDG_CONFIG_HOME", old_xdg->c_str(), 1);
    fs::remove_all(home);
  }

  // A nullopt name leaves the header out altogether, which film_name treats differently from an
  // empty header: "Skarvel.mp4" against ".mp4".
  Answer save(std::vector<std::uint8_t> body, std::optional<std::string> name) {
    Call call;
    call.command = "save_file";
    call.raw = true;
    call.body = std::move(body);
    if (name) call.headers["name"] = *name;
    return save_file(call);
  }
  static std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // The iterator lists hidden files too, so a leftover temporary file would show up in the set and
  // in its size.
  std::set<std::string> names() const {
    std::set<std::string> out;
    for (const auto& e : fs::directory_iterator(downloads)) out.insert(e.path().filename().string());
    return out;
  }
  static std::vector<std::uint8_t> bytes(const std::string& s) { return {s.begin(), s.end()}; }
  void touch(const std::string& name) { std::ofstream(downloads / name) << "taken"; }

  fs::path home, downloads;
  std::optional<std::string> old_home, old_xdg;
};

TEST_F(SaveFileTest, SameNameTwiceAndThriceGetsTheNextNumbers) {
  for (const char* expected : {"Skarvel Down.webm", "Skarvel Down 2.webm", "Skarvel Down 3.webm"}) {
    const Answer a = save(bytes(std::string("film for ") + expected), "Skarvel%20Down.webm");
    ASSERT_TRUE(a.ok) << a.error;
    EXPECT_EQ(a.value, Json((downloads / expected).string()));
    EXPECT_EQ(read(downloads / expected), std::string("film for ") + expected);
  }
  for (const char* expected : {"Skarvel.mp4", "Skarvel 2.mp4"}) {
    const Answer a = save(bytes("x"), std::nullopt);
    ASSERT_TRUE(a.ok) << a.error;
    EXPECT_EQ(a.value, Json((downloads / expected).string()));
  }
  // Three webm files and two mp4 files.
  EXPECT_EQ(names().size(), 5u) << "no temporary file is left behind";
}

TEST_F(SaveFileTest, NumbersRunTo499ThenTooMany) {
  touch("x.mp4");
  // Together with "x.mp4" this takes 498 names, so only number 499, the value of kMostFilmNumbers,
  // is still free.
  for (int n = 2; n <= 498; ++n) touch("x " + std::to_string(n) + ".mp4");
  Answer a = save(bytes("last"), "x.mp4");
  ASSERT_TRUE(a.ok) << a.error;
  EXPECT_EQ(a.value, Json((downloads / "x 499.mp4").string()));
  a = save(bytes("one too many"), "x.mp4");
  EXPECT_FALSE(a.ok);
  EXPECT_EQ(a.error, "too many");
  // The refused save leaves the count where the last good one put it.
  EXPECT_EQ(names().size(), 499u);
}

// The link's target does not exist, so a test for a free name that follows links would call
// "film.mp4" free. The link itself must count as taken.
TEST_F(SaveFileTest, ADanglingLinkOfTheChosenNameIsNeitherFollowedNorReplaced) {
  const fs::path target = home / "elsewhere.mp4";
  fs::create_symlink(target, downloads / "film.mp4");
  const Answer a = save(bytes("film"), "film.mp4");
  ASSERT_TRUE(a.ok) << a.error;
  EXPECT_EQ(a.value, Json((downloads / "film 2.mp4").string()));
  EXPECT_FALSE(fs::exists(target));
  EXPECT_TRUE(fs::is_symlink(downloads / "film.mp4"));
}

TEST_F(SaveFileTest, ANameThatAppearsBeforeTheWriteIsNotReplaced) {
  const FilmName name = film_name("film.mp4");
  SaveHooks hooks;
  // The expectation inside also proves that the hook does not run again for the second choice,
  // since "film 2.mp4" would fail it.
  hooks.before_write = [&](const std::string& chosen) {
    EXPECT_EQ(chosen, "film.mp4");
    std::ofstream(downloads / chosen) << "another program's file";
  };
  // save_film takes only a view of the bytes, so they are kept in a variable that outlives the
  // call.
  const std::vector<std::uint8_t> body = bytes("our film");
  const Saved saved = save_film(downloads, name, body, hooks);
  ASSERT_TRUE(saved.error.empty()) << saved.error;
  EXPECT_EQ(saved.path, downloads / "film 2.mp4");
  EXPECT_EQ(read(downloads / "film.mp4"), "another program's file");
  EXPECT_EQ(read(downloads / "film 2.mp4"), "our film");
  EXPECT_EQ(names().size(), 2u);
}

TEST_F(SaveFileTest, AWriteThatFailsPartWayLeavesNothing) {
  // The file-size limit makes the write fail after the first kilobyte.
  signal(SIGXFSZ, SIG_IGN);
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  rlimit small = old;
  // Only the soft limit is lowered; the hard limit stays, so the old value can be set again
  // without special rights.
  small.rlim_cur = 1024;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const Answer a = save(std::vector<std::uint8_t>(64 * 1024, 7), "film.webm");
  // Restored before the checks, so the small limit applies to nothing but the save.
  setrlimit(RLIMIT_FSIZE, &old);
  EXPECT_FALSE(a.ok);
  // 27 is EFBIG on Linux; the system's own error text reaches the page.
  EXPECT_EQ(a.error, "File too large (os error 27)");
  EXPECT_TRUE(names().empty());
}

// A raw call with no bytes is still a film, unlike a call without a raw body, which is refused.
TEST_F(SaveFileTest, AnEmptyBodyWritesAnEmptyFile) {
  const Answer a = save({}, "empty.webm");
  ASSERT_TRUE(a.ok) << a.error;
  EXPECT_TRUE(fs::exists(downloads / "empty.webm"));
  EXPECT_EQ(fs::file_size(downloads / "empty.webm"), 0u);
}

TEST_F(SaveFileTest, RefusalsWriteNothing) {
  // The name sits in the JSON arguments and there is no raw body, so the call has no film bytes to
  // write.
  Call json_call;
  json_call.command = "save_file";
  json_call.args = {{"name", "film.mp4"}};
  EXPECT_EQ(save_file(json_call).error, "nothing to save");
  EXPECT_EQ(save(bytes("x"), "film.mov").error, "not a film");
  EXPECT_TRUE(names().empty());
}

TEST_F(SaveFileTest, NoDownloadsFolderIsAnErrorAndWritesNothing) {
  fs::remove(downloads);
  const Answer a = save(bytes("x"), "film.mp4");
  EXPECT_FALSE(a.ok);
  EXPECT_NE(a.error.find("no Downloads folder"), std::string::npos) << a.error;
  // The home folder must still be empty: the command neither creates Downloads nor falls back to
  // the home folder itself.
  EXPECT_EQ(std::distance(fs::directory_iterator(home), fs::directory_iterator()), 0);
}

}  // namespace
}  // namespace skarvel
