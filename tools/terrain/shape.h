// The landscape before erosion: where the rock rises and where the valleys must
// stay (the bases' approaches and the long trunk valleys).
#pragma once

#include "grid.h"
#include "noise.h"

namespace terrain {

struct Shape {
  Grid uplift;                 // rock uplift rate, 0..~1.3
  std::vector<uint8_t> outlet; // valley floors that stay at the base level
};

// Valley mask at world point (x, z): 0 on a valley floor, 1 well away from one.
double valley_mask(const Noise& noise, double x, double z);

Shape make_shape(const Noise& noise, int n);

}  // namespace terrain
