#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "Noise.h"
#include "Pictures.h"

namespace velmora::assets::generator {

namespace {

constexpr double kPi = 3.141592653589793;

// Darkens the corners a little, so a flat texture gets some depth.
void vignette(Canvas& c, double strength) {
  cairo_t* cr = c.cr();
  const double w = c.width(), h = c.height();
  cairo_pattern_t* p = cairo_pattern_create_radial(w * 0.45, h * 0.4, h * 0.25, w * 0.5, h * 0.5, w * 0.75);
  addStop(p, 0, {0, 0, 0}, 0);
  addStop(p, 1, {0, 0, 0}, strength);
  cairo_set_source(cr, p);
  cairo_paint(cr);
  cairo_pattern_destroy(p);
}

// One thin wavy thread across a square tile, drawn three times so it wraps seamlessly across
// the tile's edges. `horizontal` threads run along x and wave in y; the others run along y.
void thread(cairo_t* cr, double tile, bool horizontal, double offset, double amplitude, int waves, double phase,
            double width, const Colour& colour, double alpha) {
  for (int copy = -1; copy <= 1; ++copy) {
    const int steps = 96;
    for (int i = 0; i <= steps; ++i) {
      const double along = tile * i / steps;
      const double across = offset + copy * tile + amplitude * std::sin(2 * kPi * waves * along / tile + phase);
      const double x = horizontal ? along : across, y = horizontal ? across : along;
      if (i == 0)
        cairo_move_to(cr, x, y);
      else
        cairo_line_to(cr, x, y);
    }
    setSource(cr, colour, alpha);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
  }
}

}  // namespace

namespace {

// Paints a seamless tile of wavy threads, alternating between two colours, over the whole canvas.
// Light adds up where threads cross, as with glowing fibres.
void threadPattern(Canvas& c, int tileSize, int threadsPerDirection, const Colour& first, const Colour& second,
                   double brightness, std::uint32_t seed) {
  cairo_t* cr = c.cr();
  cairo_surface_t* tile = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, tileSize, tileSize);
  cairo_t* tc = cairo_create(tile);
  cairo_set_line_cap(tc, CAIRO_LINE_CAP_ROUND);
  Random rnd(seed);
  for (int family = 0; family < 2; ++family) {
    const bool horizontal = family == 0;
    for (int i = 0; i < threadsPerDirection; ++i) {
      const Colour& col = (i % 2 == 0) ? first : second;
      const double offset = tileSize * (i + rnd.between(0.1, 0.9)) / threadsPerDirection;
      const double amplitude = rnd.between(0.015, 0.09) * tileSize;
      const int waves = 1 + static_cast<int>(rnd.next() * 2.0);
      const double phase = rnd.between(0, 2 * kPi);
      // A faint wide stroke under a bright thin one reads as a glowing fibre.
      thread(tc, tileSize, horizontal, offset, amplitude, waves, phase, 5.0, col, 0.07 * brightness);
      thread(tc, tileSize, horizontal, offset, amplitude, waves, phase, 2.2, col, 0.16 * brightness);
      thread(tc, tileSize, horizontal, offset, amplitude, waves, phase, 0.9, col.lighter(0.2), 0.75 * brightness);
    }
  }
  cairo_destroy(tc);

  cairo_save(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_ADD);
  cairo_pattern_t* tiled = cairo_pattern_create_for_surface(tile);
  cairo_pattern_set_extend(tiled, CAIRO_EXTEND_REPEAT);
  cairo_set_source(cr, tiled);
  cairo_paint(cr);
  cairo_pattern_destroy(tiled);
  cairo_restore(cr);
  cairo_surface_destroy(tile);
}

void diagonalGround(Canvas& c, const Colour& from, const Colour& to) {
  cairo_t* cr = c.cr();
  cairo_pattern_t* ground = cairo_pattern_create_linear(0, 0, c.width(), c.height());
  addStop(ground, 0, from);
  addStop(ground, 1, to);
  cairo_set_source(cr, ground);
  cairo_paint(cr);
  cairo_pattern_destroy(ground);
}

}  // namespace

void drawThreads(Canvas& c) {
  diagonalGround(c, Colour::rgb(4, 8, 22), Colour::rgb(2, 3, 10));
  threadPattern(c, 256, 7, Colour::rgb(40, 92, 255), Colour::rgb(24, 214, 255), 1.0, 11);
  vignette(c, 0.55);
}

void drawGreenClouds(Canvas& c) {
  const Noise warp(201), base(202);
  static const RampStop stops[] = {{0.00, Colour::rgb(14, 84, 16)},   {0.30, Colour::rgb(36, 150, 34)},
                                   {0.55, Colour::rgb(92, 210, 70)},  {0.78, Colour::rgb(170, 242, 130)},
                                   {1.00, Colour::rgb(236, 255, 220)}};
  c.shade([&](double x, double y) {
    const double s = 1.0 / 260.0;
    // Bending the lookup by a second noise field turns round blobs into billowing clouds.
    const double wx = warp.fractal(x * s, y * s, 4);
    const double wy = warp.fractal(x * s + 5.2, y * s + 1.3, 4);
    const double n = base.fractal(x * s + 1.6 * wx, y * s + 1.6 * wy, 7, 0.52);
    return ramp(stops, 0.5 + 0.9 * n);
  });
  vignette(c, 0.25);
}

void drawFireClouds(Canvas& c) {
  const Noise warp(401), flame(402);
  static const RampStop stops[] = {{0.00, Colour::rgb(24, 0, 0)},    {0.25, Colour::rgb(110, 6, 0)},
                                   {0.48, Colour::rgb(200, 34, 0)},  {0.66, Colour::rgb(244, 96, 6)},
                                   {0.82, Colour::rgb(255, 160, 30)}, {0.94, Colour::rgb(255, 214, 96)},
                                   {1.00, Colour::rgb(255, 240, 190)}};
  const double h = c.height();
  c.shade([&](double x, double y) {
    // Stretched upwards, so the creases of the turbulence rise like tongues of flame.
    const double sx = x / 210.0, sy = y / 330.0;
    const double wx = warp.fractal(sx, sy, 4);
    const double wy = warp.fractal(sx + 3.7, sy + 8.1, 4);
    const double t = flame.turbulence(sx + 1.3 * wx, sy + 1.3 * wy, 6, 0.55);
    const double heat = 1.0 - 1.9 * t + 0.25 * (y / h);
    return ramp(stops, heat);
  });
  vignette(c, 0.35);
}

void drawSpheres(Canvas& c) {
  cairo_t* cr = c.cr();
  const Colour pastels[] = {Colour::rgb(255, 170, 200), Colour::rgb(190, 170, 255), Colour::rgb(160, 235, 200),
                            Colour::rgb(255, 210, 160), Colour::rgb(160, 210, 255), Colour::rgb(250, 245, 160),
                            Colour::rgb(220, 170, 250)};
  struct Sphere {
    double x, y, r;
    Colour colour;
  };
  Random rnd(303);
  std::vector<Sphere> spheres;
  for (int i = 0; i < 46; ++i) {
    const double size = rnd.next();
    // Mostly small spheres, a few large ones; the small ones are drawn first, as if further away.
    const double r = 8 + 70 * size * size * size;
    spheres.push_back({rnd.between(-20, c.width() + 20), rnd.between(-20, c.height() + 20), r,
                       pastels[static_cast<int>(rnd.next() * 7) % 7]});
  }
  std::sort(spheres.begin(), spheres.end(), [](const Sphere& a, const Sphere& b) { return a.r < b.r; });

  for (const Sphere& s : spheres) {
    const double depth = std::min(1.0, 0.35 + s.r / 60.0);
    cairo_set_operator(cr, CAIRO_OPERATOR_ADD);
    glow(cr, s.x, s.y, s.r * 2.6, s.colour, 0.28 * depth);

    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_pattern_t* body =
        cairo_pattern_create_radial(s.x - 0.35 * s.r, s.y - 0.4 * s.r, 0.05 * s.r, s.x, s.y, s.r);
    addStop(body, 0.0, s.colour.lighter(0.75), 0.95 * depth);
    addStop(body, 0.45, s.colour, 0.8 * depth);
    addStop(body, 0.9, s.colour.scaled(0.55), 0.55 * depth);
    addStop(body, 1.0, s.colour.scaled(0.4), 0.0);
    cairo_set_source(cr, body);
    cairo_arc(cr, s.x, s.y, s.r, 0, 2 * kPi);
    cairo_fill(cr);
    cairo_pattern_destroy(body);

    // A soft rim light on the lower right gives the sphere its roundness.
    cairo_set_operator(cr, CAIRO_OPERATOR_ADD);
    glow(cr, s.x + 0.45 * s.r, s.y + 0.5 * s.r, 0.45 * s.r, s.colour, 0.25 * depth);
  }
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
}

namespace {

// A four-pointed star whose sides curve inwards, like a glint of light.
void sparklePath(cairo_t* cr, double x, double y, double s, double waist) {
  const double w = s * waist;
  cairo_move_to(cr, x, y - s);
  cairo_curve_to(cr, x + w * 0.4, y - w, x + w, y - w * 0.4, x + s, y);
  cairo_curve_to(cr, x + w, y + w * 0.4, x + w * 0.4, y + w, x, y + s);
  cairo_curve_to(cr, x - w * 0.4, y + w, x - w, y + w * 0.4, x - s, y);
  cairo_curve_to(cr, x - w, y - w * 0.4, x - w * 0.4, y - w, x, y - s);
  cairo_close_path(cr);
}

void sparkle(cairo_t* cr, double x, double y, double s, const Colour& green, double brightness) {
  cairo_set_operator(cr, CAIRO_OPERATOR_ADD);
  glow(cr, x, y, s * 1.1, green, 0.45 * brightness);
  cairo_pattern_t* p = cairo_pattern_create_radial(x, y, 0, x, y, s);
  addStop(p, 0.0, green.lighter(0.85), brightness);
  addStop(p, 0.25, green.lighter(0.3), 0.9 * brightness);
  addStop(p, 0.7, green, 0.55 * brightness);
  addStop(p, 1.0, green.scaled(0.5), 0.0);
  cairo_set_source(cr, p);
  sparklePath(cr, x, y, s, 0.18);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
  // A small bright core.
  glow(cr, x, y, s * 0.22, green.lighter(0.9), 0.9 * brightness);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
}

}  // namespace

void drawSparkles(Canvas& c) {
  cairo_t* cr = c.cr();
  const Colour greens[] = {Colour::rgb(60, 255, 90), Colour::rgb(30, 220, 60), Colour::rgb(140, 255, 120),
                           Colour::rgb(0, 200, 110)};
  Random rnd(505);
  // Faint dust first, then the sparkles from small to large.
  cairo_set_operator(cr, CAIRO_OPERATOR_ADD);
  for (int i = 0; i < 260; ++i) {
    glow(cr, rnd.between(0, c.width()), rnd.between(0, c.height()), rnd.between(1.5, 4.5), greens[i % 4],
         rnd.between(0.25, 0.7));
  }
  struct Star {
    double x, y, s;
    int colour;
    double brightness;
  };
  std::vector<Star> stars;
  for (int i = 0; i < 70; ++i) {
    const double k = rnd.next();
    stars.push_back({rnd.between(0, c.width()), rnd.between(0, c.height()), 7 + 75 * k * k * k,
                     static_cast<int>(rnd.next() * 4) % 4, rnd.between(0.6, 1.0)});
  }
  std::sort(stars.begin(), stars.end(), [](const Star& a, const Star& b) { return a.s < b.s; });
  for (const Star& s : stars) sparkle(cr, s.x, s.y, s.s, greens[s.colour], s.brightness);
}

void drawDarkPattern(Canvas& c) {
  // Finer and much dimmer than the first skin, so the small windows' texts stay readable on it.
  diagonalGround(c, Colour::rgb(3, 6, 16), Colour::rgb(1, 2, 6));
  threadPattern(c, 128, 6, Colour::rgb(36, 80, 235), Colour::rgb(20, 200, 150), 0.45, 23);
  threadPattern(c, 96, 2, Colour::rgb(20, 190, 230), Colour::rgb(20, 190, 230), 0.2, 29);
  vignette(c, 0.5);
}

}  // namespace velmora::assets::generator
