// River erosion by the stream-power law on a repeating grid: each pass fills
// every pit (lakes become flat floors), routes water down the steepest slope
// to the fixed outlets, and cuts each cell toward its receiver implicitly, so
// large steps stay stable.
#pragma once

#include <cstdint>
#include <vector>

#include "grid.h"

namespace terrain {

struct Erosion {
  double k = 1.0;     // erodibility
  double m = 0.45;    // exponent of the drained area
  double dt = 20.0;   // time step (the solver is implicit)
  int passes = 60;
  double talus = 0.9; // steepest slope rock holds, metres per metre
};

// Heights, distances and areas are metric (area in km²).
// h: heights (raised by `uplift` each step, cut by rivers). outlet: cells that stay where
// they are and take every river. Both grids share h's side.
void erode(Grid& h, const Grid& uplift, const std::vector<uint8_t>& outlet, const Erosion& e);

// Fills pits so that every cell drains to an outlet; returns the cells in the
// order they were reached (lowest first), which is a valid drainage order.
std::vector<int32_t> fill(const Grid& h, const std::vector<uint8_t>& outlet, Grid& filled);

}  // namespace terrain
