// A square height grid that repeats in both directions, and the thread helper
// every pass of the generator runs through.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

namespace terrain {

struct Grid {
  int n = 0;          // samples per side (a power of two)
  double cell = 0;    // metres between samples
  std::vector<float> v;

  Grid() = default;
  Grid(int side, double spacing) : n(side), cell(spacing), v(size_t(side) * side, 0.f) {}

  float& at(int i, int j) { return v[size_t(j & (n - 1)) * n + (i & (n - 1))]; }
  float at(int i, int j) const { return v[size_t(j & (n - 1)) * n + (i & (n - 1))]; }

  // Bilinear height at world metres, the same mix the page's groundH makes:
  // along x in both rows first, then along z.
  double height(double x, double z) const {
    const double gx = x / cell, gz = z / cell;
    const double fa = std::floor(gx), fb = std::floor(gz);
    const double u = gx - fa, w = gz - fb;
    const int a = int(int64_t(fa) & (n - 1)), b = int(int64_t(fb) & (n - 1));
    const double h00 = at(a, b), h10 = at(a + 1, b), h01 = at(a, b + 1), h11 = at(a + 1, b + 1);
    const double r0 = h00 + (h10 - h00) * u, r1 = h01 + (h11 - h01) * u;
    return r0 + (r1 - r0) * w;
  }
};

// Runs fn(row) for every row in 0..rows-1 on all cores. Rows are handed out in
// fixed blocks, and each row writes only its own output, so the result never
// depends on the scheduling.
inline void for_rows(int rows, const std::function<void(int)>& fn) {
  const int threads = int(std::max(1u, std::min(16u, std::thread::hardware_concurrency())));
  std::vector<std::thread> pool;
  pool.reserve(threads);
  for (int t = 0; t < threads; ++t)
    pool.emplace_back([&, t] {
      for (int j = t; j < rows; j += threads) fn(j);
    });
  for (auto& th : pool) th.join();
}

inline double smoothstep(double a, double b, double x) {
  const double t = std::clamp((x - a) / (b - a), 0.0, 1.0);
  return t * t * (3 - 2 * t);
}

}  // namespace terrain
