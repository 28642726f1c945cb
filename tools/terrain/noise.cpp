/*
 * Hashes lattice points into gradient directions, blends the four around a position, and sums
 * octaves of the result into smooth or ridged fields. The seed is the only state and is never
 * changed here, so equal arguments give equal values. Each octave doubles period and frequency
 * together, which keeps it closing at the edge of the unit square.
 */
#include "noise.h"

#include <algorithm>
#include <cmath>

namespace terrain {

uint32_t Noise::mix(int32_t i, int32_t j, uint32_t salt) const {
  uint32_t h = seed_ ^ (uint32_t(i) * 0x8da6b343u) ^ (uint32_t(j) * 0xd8163841u) ^ (salt * 0xcb1ab31fu);
  h ^= h >> 16;
  h *= 0x7feb352du;
  h ^= h >> 15;
  h *= 0x846ca68bu;
  h ^= h >> 16;
  return h;
}

double Noise::hash(int32_t i, int32_t j, uint32_t salt) const { return mix(i, j, salt) / 4294967296.0; }

double Noise::gradient(double x, double y, int period) const {
  const double fx = std::floor(x), fy = std::floor(y);
  const int ix = int(fx), iy = int(fy);
  const double dx = x - fx, dy = y - fy;
  const auto fade = [](double t) { return t * t * t * (t * (t * 6 - 15) + 10); };
  const auto corner = [&](int ci, int cj, double ox, double oy) {
    // The second modulo brings negative cells into range: with period 4, cell -1 becomes 3.
    const int wi = ((ix + ci) % period + period) % period, wj = ((iy + cj) % period + period) % period;
    // Passing the period as salt gives octaves of different periods unrelated gradients.
    const double a = mix(wi, wj, uint32_t(period)) / 4294967296.0 * 6.283185307179586;
    return std::cos(a) * ox + std::sin(a) * oy;
  };
  const double n00 = corner(0, 0, dx, dy), n10 = corner(1, 0, dx - 1, dy);
  const double n01 = corner(0, 1, dx, dy - 1), n11 = corner(1, 1, dx - 1, dy - 1);
  const double u = fade(dx), v = fade(dy);
  const double r0 = n00 + (n10 - n00) * u, r1 = n01 + (n11 - n01) * u;
  return r0 + (r1 - r0) * v;
}

double Noise::fractal(double u, double v, int period, int octaves, double gain) const {
  double sum = 0, amp = 1, norm = 0;
  for (int o = 0; o < octaves; ++o, period *= 2, amp *= gain) {
    sum += amp * gradient(u * period, v * period, period);
    norm += amp;
  }
  return sum / norm * 1.6;
}

double Noise::ridged(double u, double v, int period, int octaves, double gain) const {
  double sum = 0, amp = 1, norm = 0, weight = 1;
  for (int o = 0; o < octaves; ++o, period *= 2, amp *= gain) {
    // Zero crossings of the noise become the crests, where r is 1.
    double r = 1 - std::fabs(gradient(u * period, v * period, period) * 1.6);
    r = r * r * weight;
    weight = std::clamp(r * 1.5, 0.0, 1.0);  // finer crests ride on the coarser ones
    sum += amp * r;
    norm += amp;
  }
  return sum / norm;
}

}  // namespace terrain
