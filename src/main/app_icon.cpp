/*
 * Wraps three icon images linked in from elsewhere as read-only spans, each bounded by its start
 * and end symbols, smallest image first.
 */
#include "app_icon.h"

extern "C" const std::uint8_t skarvel_icon_32[], skarvel_icon_32_end[];
extern "C" const std::uint8_t skarvel_icon_128[], skarvel_icon_128_end[];
extern "C" const std::uint8_t skarvel_icon_256[], skarvel_icon_256_end[];

namespace skarvel {

std::vector<std::span<const std::uint8_t>> app_icon_pngs() {
  return {{skarvel_icon_32, skarvel_icon_32_end},
          {skarvel_icon_128, skarvel_icon_128_end},
          {skarvel_icon_256, skarvel_icon_256_end}};
}

}  // namespace skarvel
