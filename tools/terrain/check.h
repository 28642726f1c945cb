// Verifies a pair of terrain images: formats, tiling, height range, the bases'
// ground and that the sun layer matches the sun march.
#pragma once

#include <string>

namespace terrain {

// Prints every fault found; true when there are none.
bool check_images(const std::string& dir);

}  // namespace terrain
