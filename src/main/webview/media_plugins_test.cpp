// The web view's GStreamer plug-in put in place: written once, left alone while
// it holds the same bytes (GStreamer scans a changed file again), replaced
// whole otherwise, never written through a link; and its folder put first on
// the plug-in path GStreamer reads.
#include "webview/media_plugins.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

using namespace std::string_literals;

namespace skarvel::webview {
namespace {

namespace fs = std::filesystem;

std::string read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A view of s, not a copy. A temporary made from a literal lives until the end of the full
// expression, so it outlasts the place_plugin call it is passed to.
std::span<const unsigned char> bytes(const std::string& s) {
  return {reinterpret_cast<const unsigned char*>(s.data()), s.size()};
}

class PlacePlugin : public ::testing::Test {
 protected:
  void SetUp() override {
    // An array rather than a pointer to a literal, because mkdtemp writes the chosen name over the
    // X's.
    char tmpl[] = "/tmp/skarvel-plugin-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root = tmpl;
    // Not created here, so place_plugin has to make all three levels itself.
    folder = root / "cache" / "app" / "gstreamer-1.0";
  }
  void TearDown() override { fs::remove_all(root); }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(folder)) out.push_back(e.path().filename().string());
    return out;
  }
  fs::path root, folder;
};

TEST_F(PlacePlugin, WritesItIntoAFolderOnlyTheUserMayChange) {
  // The s suffix keeps the bytes after the zero; a plain literal would end at it.
  const std::string plugin = "plug-in bytes\0with a zero"s;
  ASSERT_EQ(place_plugin(folder, "libgstx.so", bytes(plugin)), "");
  EXPECT_EQ(read(folder / "libgstx.so"), plugin);
  EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
  EXPECT_EQ(names(), std::vector<std::string>{"libgstx.so"}) << "no temporary file left";
}

TEST_F(PlacePlugin, LeavesTheSameBytesAloneAndReplacesOthers) {
  ASSERT_EQ(place_plugin(folder, "libgstx.so", bytes("first")), "");
  struct stat before {};
  ASSERT_EQ(stat((folder / "libgstx.so").c_str(), &before), 0);
  ASSERT_EQ(place_plugin(folder, "libgstx.so", bytes("first")), "");
  struct stat again {};
  ASSERT_EQ(stat((folder / "libgstx.so").c_str(), &again), 0);
  // A replacement arrives by rename and would normally bring another inode; the time check below
  // would notice a rewrite in place.
  EXPECT_EQ(again.st_ino, before.st_ino) << "the same file, not written again";
  EXPECT_EQ(again.st_mtim.tv_nsec, before.st_mtim.tv_nsec);

  ASSERT_EQ(place_plugin(folder, "libgstx.so", bytes("a newer build")), "");
  EXPECT_EQ(read(folder / "libgstx.so"), "a newer build");
  // Both texts are 13 bytes long, so the size check lets this one through and only the byte
  // comparison tells them apart.
  ASSERT_EQ(place_plugin(folder, "libgstx.so", bytes("a newer buil!")), "") << "same size, other bytes";
  EXPECT_EQ(read(folder / "libgstx.so"), "a newer buil!");
  EXPECT_EQ(names(), std::vector<std::string>{"libgstx.so"});
}

TEST_F(PlacePlugin, ReplacesALinkRatherThanWritingThroughIt) {
  // Made beforehand so that the link can be planted; place_plugin must also accept a folder that
  // exists.
  fs::create_directories(folder);
  const fs::path target = root / "elsewhere";
  std::ofstream(target) << "someone else's file";
  fs::create_symlink(target, folder / "libgstx.so");
  ASSERT_EQ(place_plugin(folder, "libgstx.so", bytes("ours")), "");
  // Writing through the link would have changed this file; the rename replaced the link's own name
  // instead.
  EXPECT_EQ(read(target), "someone else's file");
  EXPECT_FALSE(fs::is_symlink(folder / "libgstx.so"));
  EXPECT_EQ(read(folder / "libgstx.so"), "ours");
}

TEST_F(PlacePlugin, AnswersWhyItCouldNot) {
  EXPECT_EQ(place_plugin(folder, "libgstx.so", {}), "no plug-in");
  std::ofstream(root / "file") << "x";
  // Only checked for being non-empty, as the wording comes from the system.
  EXPECT_NE(place_plugin(root / "file" / "sub", "libgstx.so", bytes("ours")), "") << "a file where the folder goes";
}

// The variables as a case sets them; nullopt is unset.
struct PathCase {
  const char* what;
  std::optional<std::string> path, path_1_0;  // before
  // Both variables are expected in every case, so a change to the one that was not chosen fails
  // too.
  std::optional<std::string> want_path, want_path_1_0;
};

// Unset and empty are kept apart: "" sets the variable to an empty text, nullopt removes it.
void set(const char* name, const std::optional<std::string>& v) {
  if (v)
    g_setenv(name, v->c_str(), TRUE);
  else
    g_unsetenv(name);
}

// Copies the text, since the pointer g_getenv returns may not outlive a later change to the
// environment.
std::optional<std::string> get(const char* name) {
  const char* v = g_getenv(name);
  return v ? std::optional<std::string>(v) : std::nullopt;
}

TEST(PluginPath, PutsTheFolderFirstOnTheVariableGStreamerReads) {
  const std::string d = "/c/app/gstreamer-1.0";
  // An empty value gives the folder alone, with no separator after it. A folder already listed
  // second stays second.
  const std::vector<PathCase> cases = {
      {"nothing set", std::nullopt, std::nullopt, d, std::nullopt},
      {"empty", "", std::nullopt, d, std::nullopt},
      {"others' folders", "/a:/b", std::nullopt, d + ":/a:/b", std::nullopt},
      {"already on it", "/a:" + d, std::nullopt, "/a:" + d, std::nullopt},
      {"the versioned variable wins", "/a", "/v", "/a", d + ":/v"},
  };
  // Saved and put back at the end, because the environment is shared with every other test in the
  // process.
  const auto old_path = get("GST_PLUGIN_PATH"), old_1_0 = get("GST_PLUGIN_PATH_1_0");
  for (const auto& c : cases) {
    set("GST_PLUGIN_PATH", c.path);
    set("GST_PLUGIN_PATH_1_0", c.path_1_0);
    put_first_on_plugin_path(d);
    EXPECT_EQ(get("GST_PLUGIN_PATH"), c.want_path) << c.what;
    EXPECT_EQ(get("GST_PLUGIN_PATH_1_0"), c.want_path_1_0) << c.what;
  }
  set("GST_PLUGIN_PATH", old_path);
  set("GST_PLUGIN_PATH_1_0", old_1_0);
}

}  // namespace
}  // namespace skarvel::webview
