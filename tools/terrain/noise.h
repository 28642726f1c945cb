// Periodic gradient noise: every function repeats over the unit square, so the
// fields built from it tile with the world.
#pragma once

#include <cstdint>

namespace terrain {

class Noise {
 public:
  explicit Noise(uint32_t seed) : seed_(seed) {}
  // Gradient noise at (x, y) in lattice cells, repeating every `period` cells; about -0.7..0.7.
  double gradient(double x, double y, int period) const;
  // Fractal sum over the unit square: octaves from `period`, doubling; about -1..1.
  double fractal(double u, double v, int period, int octaves, double gain = 0.5) const;
  // Ridged sum over the unit square: sharp crests near 1, broad troughs near 0.
  double ridged(double u, double v, int period, int octaves, double gain = 0.5) const;
  // A hash of a lattice point in 0..1.
  double hash(int32_t i, int32_t j, uint32_t salt) const;

 private:
  uint32_t mix(int32_t i, int32_t j, uint32_t salt) const;
  uint32_t seed_;
};

}  // namespace terrain
