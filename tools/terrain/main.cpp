// Makes the page's terrain images, deterministically from the fixed seed.
//
//   skarvel-terrain <out-dir> [--samples <file>]   writes height.png and light.jpg
//   skarvel-terrain --check <dir>                   verifies the images in <dir>
//
// --samples also writes, as JSON, heights and decoded light bytes at fixed
// samples, for the page's decoding tests.
#include <chrono>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "check.h"
#include "generate.h"
#include "images.h"
#include "light.h"

namespace fs = std::filesystem;
using namespace terrain;

namespace {

// Takes the light bytes from the written JPEG rather than from the bake, because lossy compression
// shifts them and the tests compare decoded values.
void write_samples(const std::string& path, const Grid& h, const std::string& light_path) {
  const Image light = read_jpeg(light_path);
  std::ofstream out(path);
  if (!out) throw std::runtime_error("cannot write " + path);
  out << "{\n  \"note\": \"written by skarvel-terrain: heights in eighths of a metre, light bytes as decoded\",\n"
      << "  \"samples\": [\n";
  // The fixed start value makes each run pick the same points. The product stays below 2^46, so 64
  // bits hold it before the modulo.
  uint64_t s = 12345;
  for (int k = 0; k < 64; ++k) {
    s = (s * 16807) % 2147483647;
    const int i = int(s % kSide);
    s = (s * 16807) % 2147483647;
    // The first four samples are pinned to the edge rows: row 0 once, then the last row three
    // times. The generator has stepped either way, so the later points don't depend on this.
    const int j = k < 4 ? (k == 0 ? 0 : kSide - 1) : int(s % kSide);
    const long q = std::lround(h.at(i, j) * 8);
    // The same point in the next layer lies kSide * kSide bytes further on, as the layers are
    // stacked top to bottom.
    const size_t p = size_t(j) * kSide + i, layer = size_t(kSide) * kSide;
    out << "    [" << i << ", " << j << ", " << q << ", " << int(light.pixels[p]) << ", "
        << int(light.pixels[p + layer]) << ", " << int(light.pixels[p + 2 * layer]) << "]" << (k < 63 ? ",\n" : "\n");
  }
  out << "  ]\n}\n";
}

// A shaded relief map for looking at the terrain: rock, forest band, snow and ice by height.
void write_preview(const std::string& path, const Grid& h, const Light& light) {
  const int n = kSide / 2;
  std::vector<uint8_t> rgb(size_t(n) * n * 3);
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      const double y = h.at(2 * i, 2 * j);
      const double gx = (h.at(2 * i + 1, 2 * j) - h.at(2 * i - 1, 2 * j)) / 40;
      const double gz = (h.at(2 * i, 2 * j + 1) - h.at(2 * i, 2 * j - 1)) / 40;
      const double ny = 1 / std::sqrt(1 + gx * gx + gz * gz);
      // The unit surface normal dotted with a light direction of (-0.6, 0.7, -0.4). Faces turned
      // away clamp to 0, and flat ground gets 0.7.
      const double shade = std::clamp((-gx * -0.6 + 0.7 - gz * -0.4) * ny, 0.0, 1.0);
      const double sun = light.sun[size_t(2 * j) * kSide + 2 * i] / 255.0;
      double r = 0.45, g = 0.42, b = 0.40;
      if (y < 834) r = 0.55, g = 0.7, b = 0.8;
      else if (ny > 0.72 && y < 1700) r = 0.15, g = 0.3, b = 0.15;
      // Tested last so that snow replaces the colour chosen above. ny is the cosine of the slope
      // angle, so faces steeper than about 53 degrees stay rock.
      if (y > 2300 && ny > 0.6) r = g = b = 0.92;
      // The constant terms keep shadowed ground visible. Flat ground in full sun gives (0.35 +
      // 0.455) * 1 * 255, about 205, so snow there is written as 188.
      const double k = (0.35 + 0.65 * shade) * (0.6 + 0.4 * sun) * 255;
      rgb[(size_t(j) * n + i) * 3] = uint8_t(std::clamp(r * k, 0.0, 255.0));
      rgb[(size_t(j) * n + i) * 3 + 1] = uint8_t(std::clamp(g * k, 0.0, 255.0));
      rgb[(size_t(j) * n + i) * 3 + 2] = uint8_t(std::clamp(b * k, 0.0, 255.0));
    }
  write_png(path, n, n, rgb);
}

int generate(const fs::path& dir, const std::string& samples) {
  const auto t0 = std::chrono::steady_clock::now();
  fs::create_directories(dir);
  const Grid h = generate_heights(kSeed);
  const auto t1 = std::chrono::steady_clock::now();
  const Light light = bake_light(h);
  const auto t2 = std::chrono::steady_clock::now();

  std::vector<uint8_t> rgb(size_t(kSide) * kSide * 3, 0);
  for (size_t c = 0; c < h.v.size(); ++c) {
    // Eighths of a metre split over two bytes, high in red and low in green, with blue left at 0.
    // A height of 829 m becomes 6632, stored as 25 and 232.
    const long q = std::lround(h.v[c] * 8);
    rgb[c * 3] = uint8_t(q >> 8);
    rgb[c * 3 + 1] = uint8_t(q & 255);
  }
  write_png((dir / "height.png").string(), kSide, kSide, rgb);
  // The order of these three inserts sets the layer offsets that write_samples relies on.
  std::vector<uint8_t> grey;
  grey.reserve(size_t(kSide) * kSide * 3);
  grey.insert(grey.end(), light.sun.begin(), light.sun.end());
  grey.insert(grey.end(), light.occlusion.begin(), light.occlusion.end());
  grey.insert(grey.end(), light.snow.begin(), light.snow.end());
  write_jpeg((dir / "light.jpg").string(), kSide, kSide * 3, grey, 92);
  if (const char* p = std::getenv("SKARVEL_TERRAIN_PREVIEW")) write_preview(p, h, light);
  // Has to come after write_jpeg, since it opens the light.jpg just written.
  if (!samples.empty()) write_samples(samples, h, (dir / "light.jpg").string());
  const auto t3 = std::chrono::steady_clock::now();
  const auto ms = [](auto a, auto b) { return std::chrono::duration<double, std::milli>(b - a).count(); };
  std::printf("terrain: heights %.0f ms, light %.0f ms, images %.0f ms\n", ms(t0, t1), ms(t1, t2), ms(t2, t3));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    // Exit status is 0 on success, 1 for a failed check or an exception, and 2 for arguments that
    // fit no form.
    if (argc == 3 && std::string(argv[1]) == "--check") return check_images(argv[2]) ? 0 : 1;
    if (argc == 2) return generate(argv[1], "");
    if (argc == 4 && std::string(argv[2]) == "--samples") return generate(argv[1], argv[3]);
    std::cerr << "usage: skarvel-terrain <out-dir> [--samples <file>] | --check <dir>\n";
    return 2;
  } catch (const std::exception& e) {
    std::cerr << "skarvel-terrain: " << e.what() << "\n";
    return 1;
  }
}
