/*
 * Reads the two images back from disk and tests them, printing each problem at once and counting
 * it in one Report. The heights decoded from the PNG feed the later tests: range, seams, the
 * ground at the bases and a fresh sun march to set against the JPEG. A wrong PNG header therefore
 * ends the run early, while a wrong JPEG header only skips its samples. A file that cannot be
 * opened or decoded throws instead of counting as a fault.
 */
#include "check.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "generate.h"
#include "images.h"
#include "light.h"
#include "sites.h"

namespace terrain {

namespace {

struct Report {
  int faults = 0;
  // The text goes through printf as a format even with no arguments, so a literal percent sign
  // must be written twice.
  template <class... A>
  void fail(const char* fmt, A... a) {
    std::printf("FAULT: ");
    std::printf(fmt, a...);
    std::printf("\n");
    ++faults;
  }
};

// Glide path height 'a' metres along a base's runway (touchdown at -850, 4.5 degrees).
double glide(double a) { return kStripY + 1.95 + std::fmax(0.0, -850 - a) * std::tan(4.5 * M_PI / 180); }

}  // namespace

bool check_images(const std::string& dir) {
  Report r;
  const Image png = read_png(dir + "/height.png");
  if (png.w != kSide || png.h != kSide || png.color_type != 2 || png.bit_depth != 8 || png.interlace != 0) {
    r.fail("height.png is %dx%d colour type %d depth %d interlace %d, not 2048x2048 RGB 8-bit plain", png.w, png.h,
           png.color_type, png.bit_depth, png.interlace);
    return false;
  }
  Grid h(kSide, kSize / kSide);
  bool blue = false;
  for (size_t c = 0; c < h.v.size(); ++c) {
    // Red is the high byte and green the low byte of a count of eighths: 25 and 232 give 6632,
    // which is 829 m.
    h.v[c] = float((png.pixels[c * 3] * 256 + png.pixels[c * 3 + 1]) / 8.0);
    blue |= png.pixels[c * 3 + 2] != 0;
  }
  if (blue) r.fail("height.png has blue that is not 0");

  // Range and shape of the heights.
  std::vector<float> sorted = h.v;
  std::sort(sorted.begin(), sorted.end());
  const double lo = sorted.front(), hi = sorted.back(), median = sorted[sorted.size() / 2];
  const double frozen = double(std::lower_bound(sorted.begin(), sorted.end(), 834.f) - sorted.begin()) / sorted.size();
  std::printf("heights %.1f .. %.1f m, median %.1f m, %.1f%% below 834 m\n", lo, hi, median, frozen * 100);
  if (lo < 815 || lo > 830) r.fail("lowest height %.1f m is not near the 822 m valley floors", lo);
  if (hi >= 3500 || hi < 2800) r.fail("highest peak %.1f m is not between 2800 and 3500 m", hi);
  if (median < 1000 || median > 1300) r.fail("median %.1f m is outside 1000..1300 m", median);
  if (frozen < 0.10 || frozen > 0.20) r.fail("%.1f%% below 834 m, not about a seventh", frozen * 100);

  // Tiling: the steps across the seam look like the steps between any other
  // neighbouring columns (rows): no larger, and no larger on average.
  for (int axis = 0; axis < 2; ++axis) {
    const auto at = [&](int a, int k) { return axis ? h.at(k, a) : h.at(a, k); };
    double seam_max = 0, seam_sum = 0, in_max = 0, in_sum = 0;
    for (int k = 0; k < kSide; ++k) seam_sum += std::fabs(at(kSide - 1, k) - at(0, k));
    for (int a = 0; a < kSide - 1; ++a)
      for (int k = 0; k < kSide; ++k) {
        const double step = std::fabs(at(a + 1, k) - at(a, k));
        in_max = std::fmax(in_max, step), in_sum += step;
      }
    for (int k = 0; k < kSide; ++k) seam_max = std::fmax(seam_max, std::fabs(at(kSide - 1, k) - at(0, k)));
    const double seam_mean = seam_sum / kSide, in_mean = in_sum / (double(kSide) * (kSide - 1));
    if (seam_max > in_max || seam_mean > 1.5 * in_mean + 0.5)
      r.fail("seam along %s: steps up to %.1f m (mean %.2f) against %.1f m (mean %.2f) inside", axis ? "z" : "x",
             seam_max, seam_mean, in_max, in_mean);
  }

  // The bases: level strip at 829 m, open approach under the glide path and a climb-out.
  for (const Site& s : kSites) {
    int off = 0, blocked = 0;
    // Unit vector along the runway in x and z, so heading 0 points to -z; (-sn, c) is the
    // perpendicular used for offsets across it.
    const double c = std::sin(s.heading), sn = -std::cos(s.heading);
    for (int j = 0; j < kSide; ++j)
      for (int i = 0; i < kSide; ++i) {
        const Local l = local(s, i * h.cell, j * h.cell);
        if (std::fabs(l.a) > 2000 || std::fabs(l.r) > 500) continue;
        // An exact compare works because 829 is a whole number of eighths and comes through the
        // PNG unchanged.
        if (outside_strip(l) == 0 && h.at(i, j) != kStripY) ++off;
      }
    // The clearance asked for grows from 1 m at touchdown to 25 m at 800 m out. There the path is
    // about 65 m above the strip, so ground more than about 40 m above it counts as blocked.
    for (double a = -850; a > -9000; a -= 20)
      for (double across = -60; across <= 60; across += 30)
        if (h.height(s.x + a * c - across * sn, s.z + a * sn + across * c) > glide(a) - std::fmin(25.0, 1 + 0.03 * (-850 - a))) ++blocked;
    for (double a = 1150; a < 8000; a += 20)
      if (h.height(s.x + a * c, s.z + a * sn) > kStripY + 0.12 * (a - 1150) + 10) ++blocked;
    if (off) r.fail("%s: %d samples of the strip are not at 829 m", s.name, off);
    if (blocked) r.fail("%s: %d points of the approach or climb-out are within 25 m of the path", s.name, blocked);
  }

  // The light image: 2048 x 6144 baseline grey, its sun layer the sun march.
  const Image jpg = read_jpeg(dir + "/light.jpg");
  if (jpg.w != kSide || jpg.h != kSide * 3 || jpg.channels != 1 || jpg.progressive) {
    r.fail("light.jpg is %dx%d with %d channels%s, not 2048x6144 baseline grey", jpg.w, jpg.h, jpg.channels,
           jpg.progressive ? " (progressive)" : "");
  } else {
    int far = 0;
    const int kStep = 37;
    for (int j = 0; j < kSide; j += kStep)
      for (int i = 0; i < kSide; i += kStep) {
        const double want = std::clamp(sun_seen(h, i * h.cell, h.at(i, j), j * h.cell), 0.0, 1.0) * 255;
        // The sun layer is the top third of the image, so row j needs no offset. The slack of 24
        // grey levels leaves room for JPEG loss.
        if (std::fabs(want - jpg.pixels[size_t(j) * kSide + i]) > 24) ++far;
      }
    const int total = ((kSide + kStep - 1) / kStep) * ((kSide + kStep - 1) / kStep);
    // 2048 / 37 rounds up to 56 samples a side, 3136 in all, so up to 62 may differ before this is
    // a fault.
    if (far > total / 50) r.fail("sun layer: %d of %d samples differ from the sun march", far, total);
  }
  std::printf("%s: %d fault(s)\n", dir.c_str(), r.faults);
  return r.faults == 0;
}

}  // namespace terrain
