#pragma once

#include <cstdint>

namespace velmora::assets::generator {

// Deterministic gradient noise and the fractal sums built from it. The same seed gives the same
// picture on every machine, so the build output never changes between runs.
class Noise {
 public:
  explicit Noise(std::uint32_t seed) : seed_(seed) {}

  // Smooth noise in about [-1, 1].
  double at(double x, double y) const;
  // Sum of octaves, each at twice the frequency and `gain` times the amplitude; about [-1, 1].
  double fractal(double x, double y, int octaves, double gain = 0.5) const;
  // Sum of the octaves' absolute values: sharp creases, as in flames and marble; about [0, 1].
  double turbulence(double x, double y, int octaves, double gain = 0.5) const;

 private:
  double gradientDot(int ix, int iy, double dx, double dy) const;
  std::uint32_t seed_;
};

// Small deterministic random numbers for placing things (spheres, sparkles).
class Random {
 public:
  explicit Random(std::uint32_t seed) : state_(seed * 2654435761u + 0x9E3779B9u) {}
  double next();  // [0, 1)
  double between(double lo, double hi) { return lo + (hi - lo) * next(); }

 private:
  std::uint64_t state_;
};

}  // namespace velmora::assets::generator
