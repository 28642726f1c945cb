// The light bake: sun visibility (the page's sunSeen march, for the fixed sun),
// sky occlusion and the snow bias, each one byte per height sample.
#pragma once

#include <cstdint>
#include <vector>

#include "grid.h"

namespace terrain {

struct Sun { double x, y, z; };
// Azimuth 2.35 rad, elevation 0.4 rad: the page's SUN.
Sun sun();

// The page's sunSeen at point (x, y, z) over the field.
double sun_seen(const Grid& h, double x, double y, double z);

struct Light {
  std::vector<uint8_t> sun, occlusion, snow;  // n * n each, row-major, row = z
};
Light bake_light(const Grid& h);

}  // namespace terrain
