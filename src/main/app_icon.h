#pragma once
// The app icon as drawn at build time, built into the executable: PNG files
// of 32, 128 and 256 pixels for the window and the task bar.
#include <cstdint>
#include <span>
#include <vector>

namespace skarvel {

std::vector<std::span<const std::uint8_t>> app_icon_pngs();

}  // namespace skarvel
