/*
 * Draws the fixed artwork with cairo: a splash picture, a wide logo strip and three icons laid out
 * around the point (16, 16). A few shared helpers are reused at different scales: a tilted globe,
 * a fading elliptical shine and centred gradient text with a halo. Each public function draws
 * straight into the given Canvas's context, and later drawing covers earlier drawing, so call
 * order sets the depth. Glows are added with the ADD operator, and the operator is always set back
 * to OVER afterwards.
 */
#include <cmath>

#include "Pictures.h"

namespace velmora::assets::generator {

namespace {

constexpr double kPi = 3.141592653589793;
const Colour kCyan = Colour::rgb(40, 210, 255);
const Colour kBlue = Colour::rgb(30, 90, 230);

// A globe seen slightly from above: a dark blue ball with glowing meridians and parallels.
void globe(cairo_t* cr, double cx, double cy, double r, double lineWidth, double lineAlpha) {
  // The gradient's inner circle has radius 0 and sits up and to the left of the centre, so the
  // brightest spot is there. For r = 50 at (125, 80), that spot is at (107.5, 60).
  cairo_pattern_t* body = cairo_pattern_create_radial(cx - 0.35 * r, cy - 0.4 * r, 0, cx, cy, r);
  addStop(body, 0, Colour::rgb(40, 110, 220));
  addStop(body, 0.55, Colour::rgb(12, 40, 120));
  addStop(body, 1, Colour::rgb(3, 10, 40));
  cairo_set_source(cr, body);
  cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
  cairo_fill(cr);
  cairo_pattern_destroy(body);

  // The clip keeps the grid lines inside the ball. The restore further down removes the clip
  // before the rim is stroked.
  cairo_save(cr);
  cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
  cairo_clip(cr);
  cairo_set_line_width(cr, lineWidth);
  setSource(cr, kCyan, lineAlpha);
  for (double k : {0.0, 0.5, 0.8}) {  // meridians as ellipses of shrinking width
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    // The scale only shapes the path, and the restore comes before the stroke, so the pen width
    // stays the same in every direction. k = 0, 0.5 and 0.8 give widths of 1, about 0.71 and about
    // 0.31 times r. The 0.02 floor keeps the matrix from becoming singular.
    cairo_scale(cr, std::max(0.02, std::cos(k * kPi / 2)) * r, r);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_restore(cr);
    cairo_stroke(cr);
  }
  // The central meridian has zero width, so it is drawn as a straight line.
  cairo_move_to(cr, cx, cy - r);
  cairo_line_to(cr, cx, cy + r);
  cairo_stroke(cr);
  for (double lat : {-0.6, -0.3, 0.0, 0.3, 0.6}) {  // parallels, bent a little by the tilt
    // For lat = -0.6 the angle is -0.375π and its sine is about -0.92, so this parallel sits near
    // the top at cy - 0.92r.
    const double y = cy + r * std::sin(lat * kPi / 2 * 1.25);
    // This is half the chord at height y, so each parallel ends on the globe's outline. The max
    // guards against a small negative value from rounding.
    const double half = std::sqrt(std::max(0.0, r * r - (y - cy) * (y - cy)));
    cairo_save(cr);
    cairo_translate(cr, cx, y);
    cairo_scale(cr, half, half * 0.16);
    // With y pointing down, 0 to π is the lower half of the flattened ellipse, so the parallels
    // bow downwards as if seen from above.
    cairo_arc(cr, 0, 0, 1, 0, kPi);
    cairo_restore(cr);
    cairo_stroke(cr);
  }
  cairo_restore(cr);

  cairo_set_line_width(cr, lineWidth * 1.3);
  setSource(cr, kCyan, 0.9);
  // The rim is centred half a line width inside the edge and drawn at full strength over the
  // clipped grid.
  cairo_arc(cr, cx, cy, r - lineWidth * 0.5, 0, 2 * kPi);
  cairo_stroke(cr);
}

// The ellipse is built under the scale and then restored, so the gradient is laid out in unscaled
// coordinates. It runs vertically from alpha at the ellipse's top to fully transparent at its
// bottom.
void shine(cairo_t* cr, double cx, double cy, double rx, double ry, double alpha) {
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_scale(cr, rx, ry);
  cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
  cairo_restore(cr);
  cairo_pattern_t* p = cairo_pattern_create_linear(0, cy - ry, 0, cy + ry);
  addStop(p, 0, {1, 1, 1}, alpha);
  addStop(p, 1, {1, 1, 1}, 0.0);
  cairo_set_source(cr, p);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
}

// Text centred on x with its baseline at y, filled with a top-to-bottom gradient over a soft halo.
void glowingText(cairo_t* cr, const char* text, double x, double y, double size, const Colour& top,
                 const Colour& bottom, const Colour& halo, double haloWidth) {
  cairo_select_font_face(cr, "DejaVu Serif", CAIRO_FONT_SLANT_ITALIC, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cr, size);
  cairo_text_extents_t ext;
  cairo_text_extents(cr, text, &ext);
  // x_bearing is the gap between the origin and the left edge of the ink, so the ink itself is
  // centred. For x = 125, width 100 and bearing 2, left = 73 and the ink spans 75 to 175.
  const double left = x - ext.width / 2 - ext.x_bearing;
  cairo_move_to(cr, left, y);
  cairo_text_path(cr, text);
  // The halo strokes the text path twice, wide then narrow, each at 0.22 alpha, so it is denser
  // near the letters. stroke_preserve keeps the path for the fill.
  if (haloWidth > 0) {
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    for (double w : {haloWidth, haloWidth * 0.5}) {
      setSource(cr, halo, 0.22);
      cairo_set_line_width(cr, w);
      cairo_stroke_preserve(cr);
    }
  }
  // y_bearing is negative, so the gradient runs from the top of the tallest glyph down to the
  // baseline.
  cairo_pattern_t* p = cairo_pattern_create_linear(0, y + ext.y_bearing, 0, y);
  addStop(p, 0, top);
  addStop(p, 1, bottom);
  cairo_set_source(cr, p);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
}

}  // namespace

void drawSplash(Canvas& c) {
  cairo_t* cr = c.cr();
  c.fill({0, 0, 0});
  // Under ADD the two glows brighten the black ground and each other instead of covering them.
  cairo_set_operator(cr, CAIRO_OPERATOR_ADD);
  glow(cr, 125, 80, 150, Colour::rgb(20, 50, 140), 0.55);
  glow(cr, 125, 80, 75, kCyan, 0.35);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);

  // An orbit around the globe: its back half behind the globe, its front half in front.
  auto orbit = [&](double from, double to) {
    // This builds the same rotated ellipse as the spark below: 88 by 20 around the globe centre,
    // turned by -0.3 radians. A wide faint stroke and a thin bright stroke follow.
    cairo_save(cr);
    cairo_translate(cr, 125, 80);
    cairo_rotate(cr, -0.3);
    cairo_scale(cr, 88, 20);
    cairo_arc(cr, 0, 0, 1, from, to);
    cairo_restore(cr);
    setSource(cr, kCyan, 0.3);
    cairo_set_line_width(cr, 5);
    cairo_stroke_preserve(cr);
    setSource(cr, kCyan.lighter(0.4), 0.9);
    cairo_set_line_width(cr, 1.3);
    cairo_stroke(cr);
  };
  // With y pointing down, π to 2π is the upper, far half of the orbit. It is drawn before the
  // globe so the globe hides it, and 0 to π is drawn afterwards, in front.
  orbit(kPi, 2 * kPi);
  globe(cr, 125, 80, 50, 1.2, 0.55);
  shine(cr, 125, 54, 32, 18, 0.35);
  orbit(0, kPi);
  // A bright point travelling on the orbit's front half.
  const double a = 0.35 * kPi, ox = 88 * std::cos(a), oy = 20 * std::sin(a);
  // This applies the orbit's rotation to the point at angle a. With a = 0.35π, ox ≈ 40.0 and oy ≈
  // 17.8, which gives sx ≈ 168.5 and sy ≈ 85.2.
  const double sx = 125 + ox * std::cos(-0.3) - oy * std::sin(-0.3), sy = 80 + ox * std::sin(-0.3) + oy * std::cos(-0.3);
  cairo_set_operator(cr, CAIRO_OPERATOR_ADD);
  glow(cr, sx, sy, 14, kCyan, 0.9);
  glow(cr, sx, sy, 4, {1, 1, 1}, 1.0);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);

  glowingText(cr, "Velmora", 125, 170, 44, {1, 1, 1}, Colour::rgb(60, 170, 255), kCyan, 7);

  // A thin rule under the name, fading at both ends. Below it the band where the splash window's
  // countdown label sits stays black.
  cairo_pattern_t* rule = cairo_pattern_create_linear(30, 0, 220, 0);
  // The alpha rises from 0 at both ends to 0.9 in the middle, and the rectangle spans exactly the
  // gradient's 30 to 220.
  addStop(rule, 0, kCyan, 0);
  addStop(rule, 0.5, kCyan, 0.9);
  addStop(rule, 1, kCyan, 0);
  cairo_set_source(cr, rule);
  cairo_rectangle(cr, 30, 180, 190, 1.2);
  cairo_fill(cr);
  cairo_pattern_destroy(rule);

  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, 9);
  cairo_text_extents_t ext;
  const char* tagline = "internet browser";
  cairo_text_extents(cr, tagline, &ext);
  // The tagline is centred on x = 125 like the title, and its position is rounded to whole pixels.
  cairo_move_to(cr, std::round(125 - ext.width / 2 - ext.x_bearing), 238);
  setSource(cr, Colour::rgb(90, 130, 190));
  cairo_show_text(cr, tagline);
}

void drawLogo(Canvas& c) {
  // The main window's logo box draws its own sunken 2-pixel border around this picture.
  cairo_t* cr = c.cr();
  // The picture's own size is used only for the ground and to centre the text.
  const double w = c.width(), h = c.height();
  cairo_pattern_t* ground = cairo_pattern_create_linear(0, 0, 0, h);
  addStop(ground, 0, Colour::rgb(16, 36, 90));
  addStop(ground, 0.5, Colour::rgb(4, 10, 34));
  addStop(ground, 1, Colour::rgb(8, 22, 60));
  cairo_set_source(cr, ground);
  cairo_paint(cr);
  cairo_pattern_destroy(ground);

  globe(cr, 11, 10, 7, 0.7, 0.6);
  // 0.5·(w + 20) is the middle of the span from x = 20 to the right edge, past the small globe.
  // For w = 200 it is 110.
  glowingText(cr, "Velmora", 0.5 * (w + 20), 15.5, 15, {1, 1, 1}, Colour::rgb(90, 200, 255), kCyan, 3);
}

void drawAppIcon(Canvas& c) {
  cairo_t* cr = c.cr();
  globe(cr, 16, 16, 14.5, 0.9, 0.55);
  // A "V" in front of the globe, dark-edged so it stays readable on light and dark panels.
  cairo_move_to(cr, 7.5, 8.5);
  cairo_line_to(cr, 12.2, 8.5);
  cairo_line_to(cr, 16, 19.5);
  cairo_line_to(cr, 19.8, 8.5);
  cairo_line_to(cr, 24.5, 8.5);
  cairo_line_to(cr, 18.2, 25);
  cairo_line_to(cr, 13.8, 25);
  cairo_close_path(cr);
  setSource(cr, Colour::rgb(2, 12, 40), 0.9);
  cairo_set_line_width(cr, 2);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_stroke_preserve(cr);
  cairo_pattern_t* p = cairo_pattern_create_linear(0, 8, 0, 25);
  addStop(p, 0, {1, 1, 1});
  addStop(p, 1, kCyan);
  cairo_set_source(cr, p);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
  shine(cr, 16, 9, 10, 6, 0.3);
}

void drawInfoIcon(Canvas& c) {
  cairo_t* cr = c.cr();
  // One circle path serves both the gradient fill and, kept by fill_preserve, the dark outline.
  cairo_arc(cr, 16, 16, 14.5, 0, 2 * kPi);
  cairo_pattern_t* body = cairo_pattern_create_radial(11, 10, 0, 16, 16, 15);
  addStop(body, 0, kCyan.lighter(0.5));
  addStop(body, 0.55, Colour::rgb(20, 120, 210));
  addStop(body, 1, Colour::rgb(6, 40, 110));
  cairo_set_source(cr, body);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(body);
  setSource(cr, Colour::rgb(2, 20, 60));
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);

  setSource(cr, {1, 1, 1});
  cairo_arc(cr, 16.4, 8.8, 2.5, 0, 2 * kPi);
  cairo_fill(cr);
  // The three rectangles overlap and are filled in one call, so together they form the stem of the
  // "i" under the dot.
  cairo_rectangle(cr, 12.6, 12.6, 5.4, 2.0);
  cairo_rectangle(cr, 14.4, 12.6, 3.6, 11);
  cairo_rectangle(cr, 12.0, 22.6, 8.6, 2.2);
  cairo_fill(cr);
  shine(cr, 16, 8, 10, 6, 0.35);
}

void drawMailIcon(Canvas& c) {
  cairo_t* cr = c.cr();
  // l, t, r and b are the envelope's left, top, right and bottom edges, reused by the folds and
  // the flap.
  const double l = 2.5, t = 7.5, r = 29.5, b = 25.5;
  cairo_rectangle(cr, l, t, r - l, b - t);
  cairo_pattern_t* paper = cairo_pattern_create_linear(0, t, 0, b);
  addStop(paper, 0, Colour::rgb(250, 252, 255));
  addStop(paper, 1, Colour::rgb(175, 195, 225));
  cairo_set_source(cr, paper);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(paper);
  setSource(cr, Colour::rgb(30, 60, 120));
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  // The lower folds, then the flap with its shadow.
  cairo_move_to(cr, l, b);
  // The two lower folds run from the bottom corners towards the middle and are stroked together.
  cairo_line_to(cr, 13, 17);
  cairo_move_to(cr, r, b);
  cairo_line_to(cr, 19, 17);
  setSource(cr, Colour::rgb(90, 120, 170));
  cairo_stroke(cr);
  // The flap runs from the top corners down to (16, 19), and its gradient covers exactly that
  // height.
  cairo_move_to(cr, l, t);
  cairo_line_to(cr, 16, 19);
  cairo_line_to(cr, r, t);
  cairo_close_path(cr);
  cairo_pattern_t* flap = cairo_pattern_create_linear(0, t, 0, 19);
  addStop(flap, 0, Colour::rgb(225, 235, 250));
  addStop(flap, 1, Colour::rgb(160, 185, 225));
  cairo_set_source(cr, flap);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(flap);
  setSource(cr, Colour::rgb(30, 60, 120));
  cairo_stroke(cr);
  // A green stamp in the corner.
  cairo_rectangle(cr, 22.5, 2.5, 7, 8);
  // A white stamp with a dark outline, and a smaller green square inset by 1.5 units inside it.
  setSource(cr, {1, 1, 1});
  cairo_fill_preserve(cr);
  setSource(cr, Colour::rgb(30, 60, 120));
  cairo_stroke(cr);
  cairo_rectangle(cr, 24, 4, 4, 5);
  setSource(cr, Colour::rgb(40, 190, 70));
  cairo_fill(cr);
}

}  // namespace velmora::assets::generator
