// The whole terrain, from the seed to the quantised height field and its light.
#pragma once

#include <cstdint>

#include "grid.h"
#include "light.h"

namespace terrain {

constexpr uint32_t kSeed = 0x5ca17e1u;
constexpr int kSide = 2048;

// Heights in metres on 2048 x 2048 samples 20 m apart, each a whole number of
// eighths of a metre (what the PNG stores), bases levelled at 829 m.
Grid generate_heights(uint32_t seed);

}  // namespace terrain
