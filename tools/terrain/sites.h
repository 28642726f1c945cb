// The four airbases the game places on the tile: their sites, runway headings
// and the strip rectangle the page levels (the same numbers as the page's
// base module).
#pragma once

#include <array>
#include <cmath>

namespace terrain {

constexpr double kSize = 40960;     // world tile, metres
constexpr double kStripY = 829;     // strip height
constexpr double kHalfLength = 1150;
constexpr double kAlongMargin = 80;  // strip rectangle: -(HL+80)..HL+80 along
constexpr double kLeft = -90, kRight = 260;  // and -90..260 m across

struct Site {
  const char* name;
  double x, z, heading;
};

constexpr std::array<Site, 4> kSites{{
    {"Northlight", 6560, 12940, 1.83},
    {"Glacier", 18200, 34800, 5.06},
    {"Anvil", 24420, 6540, 0.93},
    {"Frostgate", 39500, 37560, 5.99},
}};

// Nearest copy of a difference across the tile.
inline double wrapped(double d) { return d - std::round(d / kSize) * kSize; }

// Base coordinates of a world point: along the runway and to its right.
struct Local { double a, r; };
inline Local local(const Site& s, double x, double z) {
  const double dx = wrapped(x - s.x), dz = wrapped(z - s.z);
  const double c = std::sin(s.heading), sn = -std::cos(s.heading);
  return {dx * c + dz * sn, -dx * sn + dz * c};
}

// Distance outside the strip rectangle (0 inside).
inline double outside_strip(const Local& l) {
  const double ha = kHalfLength + kAlongMargin;
  const double da = std::fmax(std::fabs(l.a) - ha, 0.0);
  const double dr = std::fmax(std::fmax(kLeft - l.r, l.r - kRight), 0.0);
  return std::hypot(da, dr);
}

}  // namespace terrain
