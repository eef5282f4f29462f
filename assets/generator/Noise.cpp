/*
 * Implements deterministic gradient noise and a counter-based random source. at() finds the grid
 * cell that holds the point, takes the dot product of each corner's hashed direction with the
 * offset from that corner, and blends the four results with a smooth fade. fractal() and
 * turbulence() sum several octaves of at() with falling amplitude, moving the point by a fixed
 * linear map between octaves, then divide by the total amplitude. Random::next() advances a 64-bit
 * state by a constant and mixes it into a double.
 */
#include "Noise.h"

#include <cmath>

namespace velmora::assets::generator {

namespace {

std::uint32_t hash(std::uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352du;
  x ^= x >> 15;
  x *= 0x846ca68bu;
  x ^= x >> 16;
  return x;
}

// Computes 6t⁵−15t⁴+10t³: it gives 0 at t=0 and 1 at t=1, with flat slope and curvature at both
// ends, so adjacent cells join smoothly; fade(0.5) = 0.125·4 = 0.5.
double fade(double t) { return t * t * t * (t * (t * 6 - 15) + 10); }

}  // namespace

double Noise::gradientDot(int ix, int iy, double dx, double dy) const {
  const std::uint32_t h = hash(static_cast<std::uint32_t>(ix) * 73856093u ^ hash(static_cast<std::uint32_t>(iy) * 19349663u ^ seed_));
  // Sixteen evenly spread directions are plenty and avoid calling trigonometry per pixel.
  static const double dirs[16][2] = {
      {1, 0},           {0.92388, 0.38268},   {0.70711, 0.70711},   {0.38268, 0.92388},
      {0, 1},           {-0.38268, 0.92388},  {-0.70711, 0.70711},  {-0.92388, 0.38268},
      {-1, 0},          {-0.92388, -0.38268}, {-0.70711, -0.70711}, {-0.38268, -0.92388},
      {0, -1},          {0.38268, -0.92388},  {0.70711, -0.70711},  {0.92388, -0.38268}};
  // The low four bits of the hash pick a row, so the index is always 0 to 15.
  const double* g = dirs[h & 15u];
  return g[0] * dx + g[1] * dy;
}

double Noise::at(double x, double y) const {
  // Uses floor rather than truncation so that negative coordinates fall into the lower cell: x =
  // −0.3 gives ix = −1 and dx = 0.7.
  const double fx = std::floor(x), fy = std::floor(y);
  const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
  const double dx = x - fx, dy = y - fy;
  const double u = fade(dx), v = fade(dy);
  const double n00 = gradientDot(ix, iy, dx, dy);
  const double n10 = gradientDot(ix + 1, iy, dx - 1, dy);
  const double n01 = gradientDot(ix, iy + 1, dx, dy - 1);
  const double n11 = gradientDot(ix + 1, iy + 1, dx - 1, dy - 1);
  const double a = n00 + (n10 - n00) * u;
  const double b = n01 + (n11 - n01) * u;
  return (a + (b - a) * v) * 1.41421356;
}

double Noise::fractal(double x, double y, int octaves, double gain) const {
  double sum = 0, amp = 1, norm = 0;
  for (int i = 0; i < octaves; ++i) {
    sum += amp * at(x, y);
    norm += amp;
    amp *= gain;
    // Rotating each octave a little hides the grid the octaves would otherwise share.
    const double nx = 1.6 * x + 1.2 * y + 17.3, ny = -1.2 * x + 1.6 * y + 5.1;
    // The map's rows have length √(1.6²+1.2²) = 2, so each octave doubles the frequency while
    // turning the grid.
    x = nx;
    y = ny;
  }
  // octaves must be at least one; with none, norm stays 0 and the division gives NaN.
  return sum / norm;
}

double Noise::turbulence(double x, double y, int octaves, double gain) const {
  double sum = 0, amp = 1, norm = 0;
  for (int i = 0; i < octaves; ++i) {
    sum += amp * std::fabs(at(x, y));
    norm += amp;
    amp *= gain;
    // The offsets differ from fractal's, so the two sums sample different points after the first
    // octave.
    const double nx = 1.6 * x + 1.2 * y + 31.7, ny = -1.2 * x + 1.6 * y + 11.9;
    x = nx;
    y = ny;
  }
  return sum / norm;
}

double Random::next() {
  // SplitMix64: tiny, well distributed, and identical everywhere.
  state_ += 0x9E3779B97F4A7C15ull;
  std::uint64_t z = state_;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  // Keeps the top 53 bits and multiplies by 2⁻⁵³, giving a value in [0, 1).
  return static_cast<double>(z >> 11) * (1.0 / 9007199254740992.0);
}

}  // namespace velmora::assets::generator
