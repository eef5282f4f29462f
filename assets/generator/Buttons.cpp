/*
 * Renders the glossy buttons: round 25-unit balls with a black symbol, and a wide oval "Close"
 * plate. Each button is built in layers on a black ground. First the body is drawn, shaded in a
 * unit circle scaled to the ellipse. Then the symbol or text goes on top, and last the highlight,
 * so the shine lies over the symbol. A null pressed colour selects the default grey.
 */
#include <cmath>

#include "Pictures.h"

namespace velmora::assets::generator {

namespace {

constexpr double kPi = 3.141592653589793;
// kGrey is the body colour whenever no pressed colour is given.
const Colour kGrey = Colour::rgb(178, 180, 186);
const Colour kBlack = {0, 0, 0};

// A glossy ellipse: lit from the top left, darker towards the rim, with a reflected glow at the
// bottom. Drawn in a unit circle scaled to the ellipse, so ball and plate share one look.
void glossyBody(cairo_t* cr, double cx, double cy, double rx, double ry, const Colour& base) {
  // The translate and scale turn the unit circle into the ellipse. Both gradients are set under
  // this scale, so their stops land at the same relative places on a ball or a plate.
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_scale(cr, rx, ry);
  cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
  // The focus at (-0.3, -0.38) puts the light at the upper left. The outer radius of 1.05 places
  // the darkest stop just beyond the edge.
  cairo_pattern_t* body = cairo_pattern_create_radial(-0.3, -0.38, 0.0, 0, 0, 1.05);
  addStop(body, 0.0, base.lighter(0.75));
  addStop(body, 0.4, base);
  addStop(body, 0.82, base.scaled(0.55));
  addStop(body, 1.0, base.scaled(0.28));
  cairo_set_source(cr, body);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(body);

  // This clips to the body path that fill_preserve kept, so the bottom glow painted next stays
  // inside the ellipse.
  cairo_clip(cr);
  cairo_pattern_t* bounce = cairo_pattern_create_radial(0, 0.95, 0, 0, 0.95, 0.75);
  addStop(bounce, 0, base.lighter(0.45), 0.55);
  addStop(bounce, 1, base.lighter(0.45), 0.0);
  cairo_set_source(cr, bounce);
  cairo_paint(cr);
  cairo_pattern_destroy(bounce);
  cairo_restore(cr);

  // The outline is built at 0.97 of the ellipse, just inside the edge. The scale is restored
  // before stroking, so the 0.8 width is not stretched on a plate.
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_scale(cr, rx, ry);
  cairo_arc(cr, 0, 0, 0.97, 0, 2 * kPi);
  cairo_restore(cr);
  setSource(cr, base.scaled(0.18), 0.9);
  cairo_set_line_width(cr, 0.8);
  cairo_stroke(cr);
}

// The shine on the upper half; it lies over the symbol, as on a glass button.
void glossyHighlight(cairo_t* cr, double cx, double cy, double rx, double ry) {
  // The ellipse spans from cy - 0.87ry to cy - 0.07ry, the same range as the gradient, so the
  // shine fades from 0.8 at its top to almost nothing at its bottom.
  cairo_save(cr);
  cairo_translate(cr, cx, cy - ry * 0.47);
  cairo_scale(cr, rx * 0.66, ry * 0.4);
  cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
  cairo_restore(cr);
  cairo_pattern_t* shine = cairo_pattern_create_linear(0, cy - ry * 0.87, 0, cy - ry * 0.07);
  addStop(shine, 0, {1, 1, 1}, 0.8);
  addStop(shine, 1, {1, 1, 1}, 0.04);
  cairo_set_source(cr, shine);
  cairo_fill(cr);
  cairo_pattern_destroy(shine);
}

// The triangle points towards tipX and is filled at once with the current source.
void triangle(cairo_t* cr, double tipX, double baseX, double cy, double halfHeight) {
  cairo_move_to(cr, tipX, cy);
  cairo_line_to(cr, baseX, cy - halfHeight);
  cairo_line_to(cr, baseX, cy + halfHeight);
  cairo_close_path(cr);
  cairo_fill(cr);
}

// cairo_arc moves towards increasing angles, which is clockwise on screen because y points down.
// (-sin, cos) is the direction of travel at the end angle.
void arrowArc(cairo_t* cr, double cx, double cy, double r, double from, double to) {
  cairo_set_line_width(cr, 1.9);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  cairo_arc(cr, cx, cy, r, from, to);
  cairo_stroke(cr);
  // The head points along the arc's direction of travel (clockwise on screen).
  const double ex = cx + r * std::cos(to), ey = cy + r * std::sin(to);
  const double tx = -std::sin(to), ty = std::cos(to);  // tangent
  const double nx = std::cos(to), ny = std::sin(to);   // outward normal
  const double len = 3.6, half = 2.9;
  // The head's tip lies 3.6 units ahead along the tangent, and its base spans 2.9 units to each
  // side along the normal. For to = 0.8π and r = 5, the arc ends near (8.46, 15.44).
  cairo_move_to(cr, ex + tx * len, ey + ty * len);
  cairo_line_to(cr, ex + nx * half, ey + ny * half);
  cairo_line_to(cr, ex - nx * half, ey - ny * half);
  cairo_close_path(cr);
  cairo_fill(cr);
}

void drawSymbol(cairo_t* cr, Symbol symbol) {
  // The black source is set once for every symbol. Line width, cap and join changed below stay on
  // the context; only the fill rule is set back.
  setSource(cr, kBlack);
  const double c = 12.5;
  switch (symbol) {
    case Symbol::Back:
      // Back and Forward mirror each other around 12.5: 7.2 + 17.8 = 25 and 15.8 + 9.2 = 25.
      triangle(cr, 7.2, 15.8, c, 5.2);
      break;
    case Symbol::Forward:
      triangle(cr, 17.8, 9.2, c, 5.2);
      break;
    case Symbol::Stop:
      cairo_set_line_width(cr, 2.8);
      cairo_move_to(cr, 8.3, 8.3);
      cairo_line_to(cr, 16.7, 16.7);
      cairo_move_to(cr, 16.7, 8.3);
      cairo_line_to(cr, 8.3, 16.7);
      cairo_stroke(cr);
      break;
    case Symbol::Refresh:
      // The two arcs are half a turn apart, so the arrows chase each other around the centre.
      arrowArc(cr, c, c, 5.0, kPi * 1.05, kPi * 1.8);
      arrowArc(cr, c, c, 5.0, kPi * 0.05, kPi * 0.8);
      break;
    case Symbol::Home:
      // With even-odd filling, the door rectangle added to the house path becomes a hole. The
      // chimney is a separate path and fills solid.
      cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
      cairo_move_to(cr, c, 5.6);
      cairo_line_to(cr, 19.6, 12.6);
      cairo_line_to(cr, 17.4, 12.6);
      cairo_line_to(cr, 17.4, 18.8);
      cairo_line_to(cr, 7.6, 18.8);
      cairo_line_to(cr, 7.6, 12.6);
      cairo_line_to(cr, 5.4, 12.6);
      cairo_close_path(cr);
      cairo_rectangle(cr, 11.2, 14.2, 2.6, 4.6);  // the door, cut out
      cairo_fill(cr);
      cairo_rectangle(cr, 15.2, 6.6, 1.8, 3.6);  // the chimney
      cairo_fill(cr);
      cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
      break;
    case Symbol::Search:
      cairo_set_line_width(cr, 2.0);
      cairo_arc(cr, 11.0, 11.0, 4.1, 0, 2 * kPi);
      cairo_stroke(cr);
      cairo_set_line_width(cr, 3.0);
      cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
      // The handle starts just outside the ring: at 45° the ring's edge is near 13.9, and the
      // handle starts at 14.3.
      cairo_move_to(cr, 14.3, 14.3);
      cairo_line_to(cr, 18.0, 18.0);
      cairo_stroke(cr);
      break;
    case Symbol::Info:
      cairo_arc(cr, 12.7, 7.2, 1.75, 0, 2 * kPi);
      cairo_fill(cr);
      // The three overlapping rectangles are filled together, so they merge into one stem.
      cairo_rectangle(cr, 10.4, 10.0, 3.6, 1.4);  // top serif
      cairo_rectangle(cr, 11.5, 10.0, 2.5, 7.6);  // stem
      cairo_rectangle(cr, 9.9, 16.6, 5.4, 1.6);   // foot
      cairo_fill(cr);
      break;
    case Symbol::Mail:
      cairo_set_line_width(cr, 1.5);
      cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
      // The envelope outline and its flap V are stroked together, with round joins.
      cairo_rectangle(cr, 6.6, 8.4, 11.8, 8.4);
      cairo_move_to(cr, 6.6, 8.4);
      cairo_line_to(cr, 12.5, 13.2);
      cairo_line_to(cr, 18.4, 8.4);
      cairo_stroke(cr);
      break;
    case Symbol::Skins: {
      // An open hand, palm towards the viewer: four fingers, a thumb to the left and the palm.
      cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
      cairo_set_line_width(cr, 2.1);
      // Each row runs from a knuckle (x, y) to a fingertip (x, y). All four fingers share one path
      // and one stroke.
      const double fingers[4][4] = {{9.7, 12, 9.0, 6.6}, {12.0, 12, 11.9, 5.4}, {14.3, 12, 14.6, 6.0},
                                    {16.3, 13, 17.2, 8.4}};
      for (const auto& f : fingers) {
        cairo_move_to(cr, f[0], f[1]);
        cairo_line_to(cr, f[2], f[3]);
      }
      cairo_stroke(cr);
      cairo_set_line_width(cr, 2.3);
      cairo_move_to(cr, 9.6, 15.6);
      cairo_line_to(cr, 6.2, 11.8);
      cairo_stroke(cr);
      // The palm is a closed curved shape, filled over the bottom ends of the fingers.
      cairo_move_to(cr, 8.6, 11.6);
      cairo_curve_to(cr, 8.6, 10.6, 17.4, 10.6, 17.4, 12.2);
      cairo_line_to(cr, 16.8, 16.4);
      cairo_curve_to(cr, 16.2, 19.4, 10.4, 19.6, 9.4, 17.0);
      cairo_close_path(cr);
      cairo_fill(cr);
      break;
    }
  }
}

}  // namespace

void drawBallButton(Canvas& c, Symbol symbol, const Colour* pressedColour) {
  cairo_t* cr = c.cr();
  c.fill(kBlack);
  // Pressed buttons differ only in body colour; the symbol and shine are the same.
  const Colour base = pressedColour ? *pressedColour : kGrey;
  glossyBody(cr, 12.5, 12.5, 11.4, 11.4, base);
  drawSymbol(cr, symbol);
  glossyHighlight(cr, 12.5, 12.5, 11.4, 11.4);
}

void drawCloseButton(Canvas& c, const Colour* pressedColour) {
  cairo_t* cr = c.cr();
  c.fill(kBlack);
  const Colour base = pressedColour ? *pressedColour : kGrey;
  // The plate is 40.4 by 24.4 units, centred on (21, 13).
  glossyBody(cr, 21, 13, 20.2, 12.2, base);

  cairo_select_font_face(cr, "Liberation Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cr, 10.0);
  cairo_text_extents_t ext;
  cairo_text_extents(cr, "Close", &ext);
  // The ink is centred on (21, 13) and rounded to whole pixels. If ext.height = 7.5 and y_bearing
  // = -7.5, the baseline is round(16.75) = 17.
  cairo_move_to(cr, std::round(21 - ext.width / 2 - ext.x_bearing), std::round(13 - ext.height / 2 - ext.y_bearing));
  setSource(cr, kBlack);
  cairo_show_text(cr, "Close");
  // The highlight comes after the label so the shine also lies over the text.
  glossyHighlight(cr, 21, 13, 20.2, 12.2);
}

}  // namespace velmora::assets::generator
