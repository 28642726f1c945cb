/*
 * Checks parse_version and compare_versions: neighbours in an ascending list are compared in both
 * directions, and a list of malformed texts must be refused.
 */
#include "update/version.h"

#include <gtest/gtest.h>

namespace skarvel::update {
namespace {

TEST(Version, OrderFollowsSemanticVersioning) {
  // Each is below the next.
  const char* ordered[] = {"0.9.9", "1.0.0-alpha", "1.0.0-alpha.1", "1.0.0-alpha.beta", "1.0.0-beta",
                           "1.0.0-beta.2", "1.0.0-beta.11", "1.0.0-rc.1", "1.0.0", "1.0.1", "1.2.0",
                           "1.10.0", "2.0.0"};
  for (std::size_t i = 0; i + 1 < std::size(ordered); ++i) {
    auto a = parse_version(ordered[i]), b = parse_version(ordered[i + 1]);
    ASSERT_TRUE(a && b) << ordered[i] << " " << ordered[i + 1];
    EXPECT_LT(compare_versions(*a, *b), 0) << ordered[i] << " < " << ordered[i + 1];
    EXPECT_GT(compare_versions(*b, *a), 0);
  }
  // A leading "v" is accepted, and build metadata after '+' takes no part in the order.
  EXPECT_EQ(compare_versions(*parse_version("v1.2.3"), *parse_version("1.2.3+build.7")), 0);
}

TEST(Version, MalformedVersionsAreRefused) {
  // The last text is well formed but its major number, about 1e20, does not fit in 64 bits.
  for (const char* bad : {"", "1", "1.0", "1.0.0.0", "01.0.0", "1.0.0-", "1.0.0-01", "1.0.0+", "1.a.0", "-1.0.0",
                          " 1.0.0", "1.0.0 ", "1.0.0-a..b", "99999999999999999999.0.0"})
    EXPECT_FALSE(parse_version(bad)) << bad;
}

}  // namespace
}  // namespace skarvel::update
