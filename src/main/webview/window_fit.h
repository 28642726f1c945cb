#pragma once
// Where the window opens: its configured size, shrunk to the work area of its
// monitor (the screen less the panels and docks), and centred on that area.
// Plain arithmetic, no toolkit, so that the rule can be checked without a display.
#include <algorithm>
#include <optional>

namespace skarvel::webview {

struct Size {
  int w = 0, h = 0;
};
struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
};

struct Placement {
  Size content;      // the window's own size
  Size smallest;     // the smallest size the user may drag it to
  int x = 0, y = 0;  // its top-left corner
};

// No monitor is this large or this far out; an answer beyond it is a fault, not a screen.
inline constexpr int kLargestScreen = 1 << 16;

// The placement in `area`, or nothing when the area is no sound answer: the
// caller then keeps the configured size. The configured smallest size holds
// where it fits; nothing exceeds the area.
inline std::optional<Placement> fit_window(Size wanted, Size smallest, Rect area) {
  auto within = [](int v, int lo) { return v >= lo && v <= kLargestScreen; };
  if (!within(area.w, 1) || !within(area.h, 1) || !within(area.x, -kLargestScreen) ||
      !within(area.y, -kLargestScreen))
    return std::nullopt;
  Placement p;
  p.smallest = {std::clamp(smallest.w, 0, area.w), std::clamp(smallest.h, 0, area.h)};
  // A configured size under the smallest one would be refused by the toolkit anyway.
  p.content = {std::clamp(std::max(wanted.w, p.smallest.w), 1, area.w),
               std::clamp(std::max(wanted.h, p.smallest.h), 1, area.h)};
  p.x = area.x + (area.w - p.content.w) / 2;
  p.y = area.y + (area.h - p.content.h) / 2;
  return p;
}

}  // namespace skarvel::webview
