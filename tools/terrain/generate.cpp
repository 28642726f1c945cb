#include "generate.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "erode.h"
#include "noise.h"
#include "shape.h"
#include "sites.h"

namespace terrain {

namespace {

// Catmull-Rom doubling of a repeating grid.
Grid upsample(const Grid& g) {
  Grid out(g.n * 2, g.cell / 2);
  const auto cr = [](double p0, double p1, double p2, double p3, double t) {
    return p1 + 0.5 * t * (p2 - p0 + t * (2 * p0 - 5 * p1 + 4 * p2 - p3 + t * (3 * (p1 - p2) + p3 - p0)));
  };
  for_rows(out.n, [&](int j) {
    const int bj = j >> 1;
    const double tj = (j & 1) * 0.5;
    for (int i = 0; i < out.n; ++i) {
      const int bi = i >> 1;
      const double ti = (i & 1) * 0.5;
      double col[4];
      for (int k = 0; k < 4; ++k) {
        const int jj = bj - 1 + k;
        col[k] = cr(g.at(bi - 1, jj), g.at(bi, jj), g.at(bi + 1, jj), g.at(bi + 2, jj), ti);
      }
      out.at(i, j) = float(cr(col[0], col[1], col[2], col[3], tj));
    }
  });
  return out;
}

Grid upsample_to(const Grid& g, int n) {
  Grid out = g;
  while (out.n < n) out = upsample(out);
  return out;
}

// Erodes at one resolution: heights and uplift given, outlets where the valley mask vanishes.
void erode_at(Grid& h, const Grid& uplift, const Noise& noise, const Erosion& e) {
  std::vector<uint8_t> outlet(h.v.size());
  for_rows(h.n, [&](int j) {
    for (int i = 0; i < h.n; ++i) {
      const size_t c = size_t(j) * h.n + i;
      outlet[c] = uplift.v[c] <= 0.f && valley_mask(noise, i * h.cell, j * h.cell) < 0.02;
    }
  });
  for (size_t c = 0; c < outlet.size(); ++c)
    if (outlet[c]) h.v[c] = 0;
  erode(h, uplift, outlet, e);
}

double quantile(std::vector<float> v, double q) {
  const size_t k = size_t(q * (v.size() - 1));
  std::nth_element(v.begin(), v.begin() + k, v.end());
  return v[k];
}

}  // namespace

Grid generate_heights(uint32_t seed) {
  const Noise noise(seed);

  // 1. Valley networks at 80 m, then refined at 40 m with finer ridges.
  Shape shape = make_shape(noise, 512);
  Grid h(512, kSize / 512);
  for (size_t c = 0; c < h.v.size(); ++c) h.v[c] = shape.uplift.v[c] * 400;
  erode_at(h, shape.uplift, noise, Erosion{1.6, 0.4, 400, 50, 0.8});

  Grid up = upsample(shape.uplift);
  h = upsample(h);
  for_rows(h.n, [&](int j) {
    for (int i = 0; i < h.n; ++i) {
      const double u = double(i) / h.n, v = double(j) / h.n;
      const double fine = noise.ridged(u + 0.71, v + 0.23, 48, 4, 0.5) - 0.45;
      const float base = up.at(i, j);
      up.at(i, j) = float(std::fmax(0.0, base * (1 + 0.6 * fine)));
    }
  });
  erode_at(h, up, noise, Erosion{1.6, 0.4, 400, 12, 0.85});

  // 2. To 20 m with a little rubble so no interpolation shows.
  Grid raw = upsample_to(h, kSide);
  for_rows(kSide, [&](int j) {
    for (int i = 0; i < kSide; ++i) {
      const double u = double(i) / kSide, v = double(j) / kSide;
      float& r = raw.at(i, j);
      r = float(std::fmax(0.0, r + std::fmin(1.0, r / 300) * 9 * noise.fractal(u, v, 256, 3)));
    }
  });

  // 3. Heights in metres: glacial floors (low ground flattened), peaks below 3,350 m,
  // the median near 1,130 m. The exponent is found by bisection on the median.
  const double top = *std::max_element(raw.v.begin(), raw.v.end());
  constexpr double kFloor = 822, kBend = 45, kPeak = 3320;
  const double span = kPeak - kFloor;
  const double reach = 0.5 * (span + std::sqrt(span * span + 4 * span * kBend));  // g(reach) = span
  const auto g = [&](double r) { return r * r / (r + kBend); };
  const double median_raw = quantile(raw.v, 0.5) / top;
  double lo = 0.3, hi = 3;
  for (int it = 0; it < 60; ++it) {
    const double mid = 0.5 * (lo + hi);
    (g(reach * std::pow(median_raw, mid)) > 306 ? lo : hi) = mid;
  }
  const double gamma = 0.5 * (lo + hi);
  Grid out(kSide, kSize / kSide);
  for_rows(kSide, [&](int j) {
    for (int i = 0; i < kSide; ++i) {
      const double u = double(i) / kSide, v = double(j) / kSide;
      const double r = reach * std::pow(std::clamp(raw.at(i, j) / top, 0.0, 1.0), gamma);
      // Valley floors: ice and silt plains that undulate a little, and moraine
      // hummocks rising out of them where forest can take hold.
      const double low = 1 - smoothstep(0, 40, r), near = 1 - smoothstep(0, 220, r);
      const double plain = 5.5 + 5.5 * noise.fractal(u, v, 40, 4);
      const double hummock = std::fmax(0.0, 70 * noise.fractal(u + 0.29, v + 0.61, 24, 4) - 14);
      out.at(i, j) = float(kFloor + g(r) + plain * low + hummock * near);
    }
  });

  // 4. The bases' ground: level at the strip height over the strip and its margin,
  // easing into the valley over 450 m.
  for (const Site& s : kSites) {
    const int reach_cells = int(std::ceil(2200 / out.cell));
    const int ci = int(std::lround(s.x / out.cell)), cj = int(std::lround(s.z / out.cell));
    for (int j = cj - reach_cells; j <= cj + reach_cells; ++j)
      for (int i = ci - reach_cells; i <= ci + reach_cells; ++i) {
        const double d = outside_strip(local(s, i * out.cell, j * out.cell));
        float& c = out.at(i, j);
        const double t = smoothstep(0, 450, d);
        c = float(kStripY + (c - kStripY) * t);
      }
  }

  // 5. Eighths of a metre, as stored.
  for (float& c : out.v) c = float(std::lround(std::clamp(double(c), 0.0, 8191.875) * 8) / 8.0);
  return out;
}

}  // namespace terrain
