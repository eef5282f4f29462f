#pragma once

#include <algorithm>
#include <cstdint>

namespace velmora::assets::generator {

// A colour with components from 0 to 1. The drawings mix colours a lot; keeping them as doubles
// avoids rounding until a pixel is finally written.
struct Colour {
  double r = 0, g = 0, b = 0;

  static constexpr Colour rgb(int red, int green, int blue) { return {red / 255.0, green / 255.0, blue / 255.0}; }
  Colour scaled(double f) const { return {r * f, g * f, b * f}; }
  Colour towards(const Colour& o, double t) const { return {r + (o.r - r) * t, g + (o.g - g) * t, b + (o.b - b) * t}; }
  Colour plus(const Colour& o) const { return {r + o.r, g + o.g, b + o.b}; }
  Colour lighter(double t) const { return towards({1, 1, 1}, t); }
};

inline std::uint8_t toByte(double v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0, 1.0) * 255.0 + 0.5); }

// Piecewise linear colour ramp over [0, 1].
struct RampStop {
  double at;
  Colour colour;
};

template <std::size_t N>
Colour ramp(const RampStop (&stops)[N], double t) {
  if (t <= stops[0].at) return stops[0].colour;
  for (std::size_t i = 1; i < N; ++i) {
    if (t <= stops[i].at) {
      const double span = stops[i].at - stops[i - 1].at;
      return stops[i - 1].colour.towards(stops[i].colour, span > 0 ? (t - stops[i - 1].at) / span : 1.0);
    }
  }
  return stops[N - 1].colour;
}

}  // namespace velmora::assets::generator
