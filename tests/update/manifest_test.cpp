/*
 * Feeds read_manifest() small JSON texts, with linux-x86_64 as the platform and 1.0.0 as the
 * running version unless a test says otherwise. A result is an update, an error text, or neither
 * when the release is not newer. The exact wording of the errors is part of what is tested.
 */
#include "update/manifest.h"

#include <gtest/gtest.h>

namespace skarvel::update {
namespace {

ManifestCheck read(const std::string& text, const std::string& current = "1.0.0") {
  // The span views the text without a copy, and tests read the result after a temporary text is
  // gone, so the result must own its strings.
  return read_manifest(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), current,
                       "linux-x86_64");
}

TEST(Manifest, NewerReleaseForThisPlatform) {
  const auto got = read(R"({"version":"v1.1.0","notes":"Faster jets","pub_date":"2026-12-01T10:00:00Z",
    "platforms":{"windows-x86_64":{"url":"https://u/w","signature":"W"},
                 "linux-x86_64":{"url":"https://u/l","signature":"L"}}})");
  ASSERT_TRUE(got.error.empty()) << got.error;
  ASSERT_TRUE(got.update);
  // The leading v is accepted when versions are compared and kept in the result.
  EXPECT_EQ(got.update->version, "v1.1.0");
  EXPECT_EQ(got.update->notes, "Faster jets");
  EXPECT_EQ(got.update->url, "https://u/l");
  EXPECT_EQ(got.update->signature, "L");
}

TEST(Manifest, SameOrOlderIsNoUpdateWhateverTheRest) {
  // These manifests hold nothing but a version, so the comparison has to come before the platforms
  // are checked. 1.0.0-rc.1 is a pre-release and so older than 1.0.0.
  for (const char* v : {"1.0.0", "0.9.0", "1.0.0-rc.1"}) {
    const auto got = read(std::string(R"({"version":")") + v + R"("})");
    EXPECT_TRUE(got.error.empty()) << v << ": " << got.error;
    EXPECT_FALSE(got.update) << v;
  }
}

TEST(Manifest, FaultsAreNamed) {
  struct Case {
    std::string text, error;
  } cases[] = {
      {"[1]", "invalid update manifest: not a JSON object"},
      {"{", "invalid update manifest: not a JSON object"},
      {R"({"version":2})", "invalid update manifest: `version` is not text"},
      {R"({"version":"two"})", "invalid update manifest: `version` two is not a version"},
      {R"({"version":"2.0.0","notes":5,"platforms":{}})", "invalid update manifest: `notes` is not text"},
      {R"({"version":"2.0.0"})", "invalid update manifest: `platforms` is not an object"},
      {R"({"version":"2.0.0","platforms":{"darwin-aarch64":{}}})", "the update 2.0.0 has no package for linux-x86_64"},
      {R"({"version":"2.0.0","platforms":{"linux-x86_64":{"signature":"S"}}})",
       "invalid update manifest: `platforms.linux-x86_64.url` is not text"},
      {R"({"version":"2.0.0","platforms":{"linux-x86_64":{"url":"https://u"}}})",
       "invalid update manifest: `platforms.linux-x86_64.signature` is not text"},
      {R"({"version":"2.0.0","platforms":{"linux-x86_64":{"url":"file:///etc/passwd","signature":"S"}}})",
       "invalid update manifest: `platforms.linux-x86_64.url` is not https"},
  };
  for (const auto& c : cases) {
    const auto got = read(c.text);
    EXPECT_FALSE(got.update) << c.text;
    EXPECT_EQ(got.error, c.error) << c.text;
  }
  // Against 1.0.0 the same text fails for its missing platforms; here the running version is
  // reported first.
  EXPECT_EQ(read(R"({"version":"2.0.0"})", "dev").error, "this build's version dev is not a version");
}

TEST(Manifest, NullNotesAreNoNotes) {
  const auto got = read(R"({"version":"2.0.0","notes":null,"platforms":{"linux-x86_64":{"url":"https://u","signature":"S"}}})");
  ASSERT_TRUE(got.update);
  EXPECT_FALSE(got.update->notes);
}

}  // namespace
}  // namespace skarvel::update
