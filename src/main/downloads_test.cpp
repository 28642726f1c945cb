/*
 * Tests the user-dirs.dirs parser on plain strings, and the folder search against a real temporary
 * directory. The search reads the process environment, so the fixture points HOME and
 * XDG_CONFIG_HOME into that directory for the length of a test.
 */
#include "downloads.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

namespace skarvel {
namespace {
namespace fs = std::filesystem;

// An empty path in want means the text has no usable entry. The parser never touches the disk, so
// the folders named here need not exist.
TEST(UserDirs, ReadsTheDownloadEntry) {
  const fs::path home = "/home/pilot";
  struct Case {
    std::string text;
    fs::path want;
  } cases[] = {
      {"XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n", "/home/pilot/Downloads"},
      {"# comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOWNLOAD_DIR=\"$HOME/T\\\"el\"\n", "/home/pilot/T\"el"},
      {"  XDG_DOWNLOAD_DIR = \"/srv/films\"", "/srv/films"},
      {"XDG_DOWNLOAD_DIR=\"$HOME/a\"\nXDG_DOWNLOAD_DIR=\"$HOME/b\"\n", "/home/pilot/b"},  // the last wins
      {"XDG_DOWNLOAD_DIR=\"$HOME\"\n", "/home/pilot"},
      {"XDG_DOWNLOAD_DIR=\"relative/dir\"\n", ""},
      {"XDG_DOWNLOAD_DIR=\"$HOMEX/dir\"\n", ""},
      {"XDG_DOWNLOAD_DIR=\"$HOME/unclosed\n", ""},
      {"#XDG_DOWNLOAD_DIR=\"/srv\"\n", ""},
      {"XDG_DOWNLOAD_DIRS=\"/srv\"\n", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_user_dirs(c.text, home), c.want) << c.text;
}

class DownloadsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's, so the template must be a writable array, not a
    // pointer to a literal.
    char tmpl[] = "/tmp/skarvel-dl-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    home = tmpl;
    if (const char* h = std::getenv("HOME")) old_home = h;
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / "conf").c_str(), 1);
  }
  void TearDown() override {
    if (old_home) setenv("HOME", old_home->c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
    fs::remove_all(home);
  }
  fs::path home;
  std::optional<std::string> old_home;
};

// The steps build on each other: each adds one thing to the same home, so their order matters.
TEST_F(DownloadsTest, TheUserDirEntryComesFirstThenHomeDownloads) {
  EXPECT_FALSE(find_downloads_folder().error.empty()) << "no folder at all";

  fs::create_directories(home / "Downloads");
  EXPECT_EQ(find_downloads_folder().path, home / "Downloads");

  fs::create_directories(home / "conf");
  // The temporary stream closes at the end of the statement, so the entry is on disk before the
  // next search reads it.
  std::ofstream(home / "conf" / "user-dirs.dirs") << "XDG_DOWNLOAD_DIR=\"$HOME/Films\"\n";
  EXPECT_EQ(find_downloads_folder().path, home / "Downloads") << "an entry naming no folder is passed over";

  fs::create_directories(home / "Films");
  const DownloadsFolder found = find_downloads_folder();
  EXPECT_TRUE(found.error.empty());
  EXPECT_EQ(found.path, home / "Films");
}

}  // namespace
}  // namespace skarvel
