// The opening placement on work areas of every kind, including answers no screen gives.
#include "webview/window_fit.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>

namespace skarvel::webview {
namespace {

// Every expected number in kCases follows from these two sizes, so changing either means working
// the table out again.
constexpr Size kWanted{1440, 860};
constexpr Size kSmallest{900, 560};

struct Case {
  const char* what;
  Rect area;
  std::optional<Placement> want;  // nothing: the caller keeps the configured size
};

// A Placement lists content, smallest, x, y. For the second monitor x is 1920 + (1600 - 1440) / 2
// = 2000 and y is (900 - 860) / 2 = 20. In the odd gap, 1 / 2 is 0 in whole numbers, so the window
// sits at the area's edge. The INT_MAX and INT_MIN rows must be turned down before any sum is made
// with them, as that could overflow.
const Case kCases[] = {
    {"a large screen takes the configured size, centred", {0, 0, 1920, 1080}, Placement{{1440, 860}, {900, 560}, 240, 110}},
    {"a small screen: shrunk to it", {0, 0, 1280, 720}, Placement{{1280, 720}, {900, 560}, 0, 0}},
    {"narrower than the smallest size: the smallest size gives way", {0, 0, 800, 600}, Placement{{800, 600}, {800, 560}, 0, 0}},
    {"a panel above: the area, not the screen", {0, 32, 1280, 648}, Placement{{1280, 648}, {900, 560}, 0, 32}},
    {"a second monitor to the right", {1920, 0, 1600, 900}, Placement{{1440, 860}, {900, 560}, 2000, 20}},
    {"a monitor left of the primary one", {-1280, 0, 1280, 1024}, Placement{{1280, 860}, {900, 560}, -1280, 82}},
    {"an odd gap: the half pixel falls to the left", {0, 0, 1441, 861}, Placement{{1440, 860}, {900, 560}, 0, 0}},
    {"an empty area", {0, 0, 0, 0}, std::nullopt},
    {"a negative width", {0, 0, -1280, 720}, std::nullopt},
    {"no height", {0, 0, 1280, 0}, std::nullopt},
    {"a size no screen has", {0, 0, INT_MAX, INT_MAX}, std::nullopt},
    {"a place no screen is", {INT_MAX - 100, 0, 1280, 720}, std::nullopt},
    {"far to the left", {INT_MIN, 0, 1280, 720}, std::nullopt},
};

TEST(WindowFit, OpensInsideTheAreaAndCentred) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    std::optional<Placement> got = fit_window(kWanted, kSmallest, c.area);
    // Has to stop the test on a mismatch, because the lines below read c.want whenever got holds a
    // value.
    ASSERT_EQ(got.has_value(), c.want.has_value());
    if (!got) continue;
    EXPECT_EQ(got->content.w, c.want->content.w);
    EXPECT_EQ(got->content.h, c.want->content.h);
    EXPECT_EQ(got->smallest.w, c.want->smallest.w);
    EXPECT_EQ(got->smallest.h, c.want->smallest.h);
    EXPECT_EQ(got->x, c.want->x);
    EXPECT_EQ(got->y, c.want->y);
  }
}

// Configured sizes that contradict each other or make no sense still give a window inside the area.
TEST(WindowFit, OddConfigurationsStayInside) {
  const Rect area{0, 0, 1280, 720};
  // content and least are the expected results for wanted and smallest.
  struct Odd {
    const char* what;
    Size wanted, smallest;
    Size content, least;
  } odd[] = {
      {"a size below the smallest one grows to it", {640, 400}, {900, 560}, {900, 560}, {900, 560}},
      {"no size at all", {0, 0}, {0, 0}, {1, 1}, {0, 0}},
      {"negative sizes", {-5, -5}, {-1, -1}, {1, 1}, {0, 0}},
      {"a smallest size beyond the screen", {1440, 860}, {4000, 3000}, {1280, 720}, {1280, 720}},
  };
  // With negative sizes the smallest is raised to 0 and the content to 1, so a window always has
  // some extent. With 4000 x 3000 the smallest is first cut to 1280 x 720, and the content is then
  // cut to the same.
  for (const Odd& o : odd) {
    SCOPED_TRACE(o.what);
    std::optional<Placement> got = fit_window(o.wanted, o.smallest, area);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->content.w, o.content.w);
    EXPECT_EQ(got->content.h, o.content.h);
    EXPECT_EQ(got->smallest.w, o.least.w);
    EXPECT_EQ(got->smallest.h, o.least.h);
    // These four bounds check the position without fixing it: a 900 x 560 window lands at 190, 80
    // and ends at 1090, 640.
    EXPECT_GE(got->x, area.x);
    EXPECT_GE(got->y, area.y);
    EXPECT_LE(got->x + got->content.w, area.x + area.w);
    EXPECT_LE(got->y + got->content.h, area.y + area.h);
  }
}

}  // namespace
}  // namespace skarvel::webview
