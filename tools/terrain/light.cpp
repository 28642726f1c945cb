#include "light.h"

#include <cmath>

namespace terrain {

Sun sun() {
  const double az = 2.35, el = 0.4;
  return {std::cos(az) * std::cos(el), std::sin(el), std::sin(az) * std::cos(el)};
}

double sun_seen(const Grid& h, double x, double y, double z) {
  const Sun s = sun();
  double m = 1;
  for (double t = 30; t < 9000; t *= 1.22) {
    const double py = y + s.y * t;
    if (py > 3500) break;  // above every peak
    const double g = (py - h.height(x + s.x * t, z + s.z * t)) / (0.03 * t + 5) + 0.5;
    if (g < m) m = g;
    if (m <= 0) return 0;
  }
  return m;
}

namespace {

uint8_t byte(double v) { return uint8_t(std::lround(std::clamp(v, 0.0, 1.0) * 255)); }

// Share of the sky a spot sees: sixteen horizon scans, each slice weighted by
// the cosine-weighted sky left above its horizon.
double sky_seen(const Grid& h, double x, double z, double y0) {
  constexpr int kDirs = 16;
  double sum = 0;
  for (int d = 0; d < kDirs; ++d) {
    const double a = (d + 0.5) * 6.283185307179586 / kDirs;
    const double dx = std::cos(a), dz = std::sin(a);
    double best = 0;  // tangent of the horizon
    for (double t = 25; t < 4000; t *= 1.3) {
      const double rise = (h.height(x + dx * t, z + dz * t) - y0) / t;
      if (rise > best) best = rise;
    }
    const double s2 = best * best / (1 + best * best);  // sin² of the horizon angle
    sum += 1 - s2;
  }
  return sum / kDirs;
}

}  // namespace

Light bake_light(const Grid& h) {
  const int n = h.n;
  const double c = h.cell;
  const Sun s = sun();
  Light out;
  out.sun.resize(size_t(n) * n);
  out.occlusion.resize(size_t(n) * n);
  out.snow.resize(size_t(n) * n);
  for_rows(n, [&](int j) {
    for (int i = 0; i < n; ++i) {
      const size_t k = size_t(j) * n + i;
      const double x = i * c, z = j * c, y = h.at(i, j);
      out.sun[k] = byte(sun_seen(h, x, y, z));
      const double sky = sky_seen(h, x, z, y);
      out.occlusion[k] = byte(std::pow(sky, 1.4));
      // Snow gathers in hollows and on slopes turned from the sun.
      const double gx = (h.at(i + 1, j) - h.at(i - 1, j)) / (2 * c);
      const double gz = (h.at(i, j + 1) - h.at(i, j - 1)) / (2 * c);
      const double ny = 1 / std::sqrt(1 + gx * gx + gz * gz);
      const double lit = (-gx * s.x + s.y - gz * s.z) * ny;
      double ring = 0;
      for (int d = 0; d < 8; ++d) {
        const double a = d * 0.785398;
        ring += h.height(x + 120 * std::cos(a), z + 120 * std::sin(a));
      }
      const double hollow = ring / 8 - y;  // positive in a hollow
      const double bias = 0.5 + 0.28 * std::tanh(hollow / 14) + 0.35 * (0.35 - lit) + 0.12 * (sky - 0.8);
      out.snow[k] = byte(bias);
    }
  });
  return out;
}

}  // namespace terrain
