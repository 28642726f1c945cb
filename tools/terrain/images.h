// Writing and reading the two terrain images in the page's formats.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace terrain {

// 8-bit RGB PNG, colour type 2, not interlaced. Throws on failure.
void write_png(const std::string& path, int w, int h, const std::vector<uint8_t>& rgb);
// Baseline greyscale JPEG. Throws on failure.
void write_jpeg(const std::string& path, int w, int h, const std::vector<uint8_t>& grey, int quality);

struct Image {
  int w = 0, h = 0, channels = 0;
  int color_type = -1, bit_depth = 0, interlace = 0;  // PNG only
  bool progressive = false;                          // JPEG only
  std::vector<uint8_t> pixels;
};
Image read_png(const std::string& path);
Image read_jpeg(const std::string& path);

}  // namespace terrain
