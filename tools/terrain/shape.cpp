#include "shape.h"

#include <cmath>

#include "sites.h"

namespace terrain {

namespace {

constexpr double kTau = 6.283185307179586;

// Distance from (x, z) to a straight valley through a base: along its runway,
// 12 km either way, its middle line 85 m right of the site (the strip's middle).
// Returns the distance already scaled to the valley's own width: 0 on the floor,
// 1 where the slopes reach full height.
double base_valley(const Site& s, double x, double z) {
  const Local l = local(s, x, z);
  const double a = std::fabs(l.a) - 12000;
  // Widest at the strip, narrowing toward the valley's ends.
  // Straight through the strip and its approaches, bending away beyond them.
  const double far = smoothstep(3500, 12000, std::fabs(l.a));
  const double bend = far * (900 * std::sin(l.a / 2600 + s.heading) + 350 * std::sin(l.a / 1100));
  const double across = std::fabs(l.r - 85 - bend) + 260 * far;
  const double d = a > 0 ? std::hypot(a, across) : across;
  // Wide open round the strip and its approaches, a narrower trough beyond.
  const double inner = 330 - 180 * far, outer = 2700 - 1500 * far;
  return (d - inner) / (outer - inner);
}

// Long meandering valleys that run round the whole tile (periods fit the tile).
struct Trunk {
  bool along_x;  // the valley runs along x (its z is a function of x), else along z
  double at, a1, p1, a2, p2;
};
constexpr Trunk kTrunks[] = {
    {true, 24500, 2600, 0.7, 1100, 2.1},
    {false, 31500, 2300, 1.9, 900, 0.4},
    {true, 3200, 1800, 4.0, 700, 5.2},
};

double trunk_valley(const Trunk& t, double x, double z) {
  const double s = t.along_x ? x : z, o = t.along_x ? z : x;
  const double w = kTau / kSize;
  const double mid = t.at + t.a1 * std::sin(w * s + t.p1) + t.a2 * std::sin(3 * w * s + t.p2);
  const double slope = t.a1 * w * std::cos(w * s + t.p1) + 3 * t.a2 * w * std::cos(3 * w * s + t.p2);
  return std::fabs(wrapped(o - mid)) / std::sqrt(1 + slope * slope);
}

}  // namespace

double valley_mask(const Noise& noise, double x, double z) {
  const double u = x / kSize, v = z / kSize;
  double m = 1;
  for (const Site& s : kSites) m = std::fmin(m, smoothstep(0, 1, base_valley(s, x, z)));
  const double wobble = 380 * noise.fractal(u, v, 12, 3);
  for (const Trunk& t : kTrunks) m = std::fmin(m, smoothstep(60, 1100, trunk_valley(t, x, z) + wobble));
  // Basins in the ranges: lakes that gather the valleys between the trunks.
  const double basin = noise.fractal(u + 0.53, v + 0.19, 7, 2);
  m = std::fmin(m, smoothstep(-0.62, -0.38, -basin));
  return m;
}

Shape make_shape(const Noise& noise, int n) {
  Shape s{Grid(n, kSize / n), std::vector<uint8_t>(size_t(n) * n, 0)};
  for_rows(n, [&](int j) {
    for (int i = 0; i < n; ++i) {
      const double u = double(i) / n, v = double(j) / n;
      const double x = u * kSize, z = v * kSize;
      const double broad = 0.5 + 0.5 * noise.fractal(u, v, 3, 4);
      const double ridge = noise.ridged(u + 0.37, v + 0.11, 5, 5, 0.55);
      double up = 0.18 + 0.55 * broad + 0.55 * ridge * (0.35 + 0.65 * broad);
      const double m = valley_mask(noise, x, z);
      up *= m;
      s.uplift.at(i, j) = float(std::fmax(up, 0.0));
      s.outlet[size_t(j) * n + i] = m < 0.02;
    }
  });
  return s;
}

}  // namespace terrain
