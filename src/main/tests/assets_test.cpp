// The embedded table against the page folder it was packed from, read again
// at test time: every file there, byte for byte, and nothing else.
#include "assets.h"

#include <gnutls/crypto.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

namespace fs = std::filesystem;
using skarvel::AssetTable;

namespace {

// Builds the keys as the table spells them: the path relative to ASSET_DIR, with forward slashes
// and a leading slash. Folders have no entry of their own.
std::map<std::string, std::string> files_on_disk() {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(ASSET_DIR)) {
    if (!e.is_regular_file()) continue;
    std::ifstream in(e.path(), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    files["/" + fs::relative(e.path(), ASSET_DIR).generic_string()] = s.str();
  }
  return files;
}

// Spells the hash as a Content-Security-Policy source, quotes included: 'sha256-...' around the
// Base64 of the 32-byte digest.
std::string hash_of(const std::string& bytes) {
  unsigned char d[32];
  EXPECT_EQ(gnutls_hash_fast(GNUTLS_DIG_SHA256, bytes.data(), bytes.size(), d), 0);
  gnutls_datum_t in{d, 32}, out{};
  EXPECT_EQ(gnutls_base64_encode2(&in, &out), 0);
  std::string b64(reinterpret_cast<char*>(out.data), out.size);
  // gnutls allocated the Base64 text, so it is copied first and then released with the library's
  // own function.
  gnutls_free(out.data);
  return "'sha256-" + b64 + "'";
}

bool is_script(const std::string& key) {
  auto ends = [&](std::string_view t) { return key.size() >= t.size() && key.ends_with(t); };
  return ends(".js") || ends(".mjs");
}

}  // namespace

TEST(EmbeddedPage, HoldsEveryFileOfTheFolderByteForByte) {
  AssetTable table(skarvel::embedded_assets());
  auto files = files_on_disk();
  // Equal counts, together with finding each file of the folder below, leave no room for an extra
  // entry in the table.
  ASSERT_EQ(table.entries().size(), files.size()) << "the build packed a different set of files; rebuild";
  for (const auto& [key, bytes] : files) {
    auto got = table.get(key);
    ASSERT_TRUE(got) << key << " is missing";
    EXPECT_TRUE(got->size() == bytes.size() && std::memcmp(got->data(), bytes.data(), bytes.size()) == 0)
        << key << " differs from the packed file (was it changed after the build?)";
  }
}

TEST(EmbeddedPage, HasOneHashPerScriptOverItsPlainBytes) {
  AssetTable table(skarvel::embedded_assets());
  // A multiset, so that two scripts with the same bytes must be listed twice.
  std::multiset<std::string> expected;
  for (const auto& [key, bytes] : files_on_disk())
    if (is_script(key)) expected.insert(hash_of(bytes));
  std::multiset<std::string> listed;
  for (auto h : table.script_hashes()) {
    // 32 bytes give 44 Base64 characters; 8 for the opening quote and "sha256-" and 1 for the
    // closing quote make 53.
    EXPECT_EQ(h.size(), 53u) << h;
    listed.insert(std::string(h));
  }
  EXPECT_EQ(listed, expected);
}

// Lookup must not repair a key: a missing first slash, an added last slash or other letter case
// finds nothing.
TEST(EmbeddedPage, MatchesKeysExactly) {
  AssetTable table(skarvel::embedded_assets());
  std::set<std::string> keys;
  for (const auto& e : table.entries()) keys.emplace(e.key);
  for (const auto& e : table.entries()) {
    std::string key(e.key);
    EXPECT_TRUE(table.find(key)) << key;
    EXPECT_FALSE(table.find(key.substr(1))) << key << " without its slash";
    EXPECT_FALSE(table.find(key + "/")) << key;
    std::string upper = key;
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
    // Skips keys that upper-casing leaves unchanged and those whose upper-case form is a real
    // entry, as a hit would be right there.
    if (upper != key && !keys.count(upper)) {
      EXPECT_FALSE(table.find(upper)) << upper;
    }
  }
  EXPECT_FALSE(table.get(""));
  // The root is not mapped to the index page by the table.
  EXPECT_FALSE(table.get("/"));
#ifdef ASSET_FIXTURE
  EXPECT_TRUE(table.get("/index.html"));
  EXPECT_FALSE(table.get("/INDEX.html"));
  EXPECT_FALSE(table.get("index.html"));
  EXPECT_FALSE(table.get("/Index.html"));
  EXPECT_FALSE(table.get("/index.html "));
#endif
}
