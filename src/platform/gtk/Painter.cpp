#include "platform/gtk/Painter.h"

#include <algorithm>
#include <cmath>

#include <pangomm/attrlist.h>

#include "platform/forms/Frame.h"
#include "platform/forms/Label.h"
#include "platform/forms/Line.h"
#include "platform/forms/PictureBox.h"
#include "platform/gtk/AccessKey.h"
#include "platform/gtk/Colors.h"
#include "platform/gtk/Fonts.h"

namespace velmora::gtk {

using namespace forms;

namespace {

PixelRect controlRect(const Control& c) { return pixelRect(c.absoluteLeft(), c.absoluteTop(), c.Width(), c.Height()); }

// The picture boxes' sunken border, the classic one of two pixels.
constexpr int kPictureBorder = 2;

// Where the frame's caption starts, and the gap left open in its border around the caption.
constexpr int kFrameCaptionLeft = 8;
constexpr int kFrameCaptionGap = 2;

// How far a label's text may run past its width before it breaks onto the next line.
constexpr int kLabelWrapSlack = 1;

}  // namespace

Painter::Painter(const Cairo::RefPtr<Cairo::Context>& cr, Glib::RefPtr<Gtk::StyleContext> theme, PictureCache& pictures)
    : cr_(cr), theme_(std::move(theme)), pictures_(pictures) {}

void Painter::setColor(Color color) {
  const Gdk::RGBA c = Colors::resolve(color, theme_);
  cr_->set_source_rgba(c.get_red(), c.get_green(), c.get_blue(), c.get_alpha());
}

void Painter::fill(const PixelRect& r, Color color) {
  setColor(color);
  cr_->rectangle(r.x, r.y, r.width, r.height);
  cr_->fill();
}

void Painter::paintForm(const Form& form, int width, int height) {
  fill(PixelRect{0, 0, width, height}, form.BackColor());
  if (form.Picture().empty()) return;
  if (auto picture = pictures_.surface(form.Picture())) {
    cr_->set_source(picture, 0, 0);
    cr_->paint();
  } else {
    paintPlaceholder(PixelRect{0, 0, 32, 32});
  }
}

PixelRect Painter::bounds(const Control& control) {
  if (control.kind() != ControlKind::Line) return controlRect(control);
  const auto& line = static_cast<const Line&>(control);
  const Twips ox = control.container() ? control.container()->absoluteLeft() : 0;
  const Twips oy = control.container() ? control.container()->absoluteTop() : 0;
  const int x1 = toPixels(ox + line.X1()), y1 = toPixels(oy + line.Y1());
  const int x2 = toPixels(ox + line.X2()), y2 = toPixels(oy + line.Y2());
  const int w = std::max(line.BorderWidth(), 1);
  const int left = std::min(x1, x2) - w, top = std::min(y1, y2) - w;
  return PixelRect{left, top, std::abs(x2 - x1) + 2 * w + 1, std::abs(y2 - y1) + 2 * w + 1};
}

void Painter::paintControl(const Control& control) {
  if (!control.windowless() || !control.shownOnScreen()) return;
  cr_->save();
  for (const Control* c = control.container(); c; c = c->container()) {
    const PixelRect r = controlRect(*c);
    cr_->rectangle(r.x, r.y, r.width, r.height);
    cr_->clip();
  }
  const PixelRect r = controlRect(control);
  switch (control.kind()) {
    case ControlKind::PictureBox:
      paintPicture(static_cast<const PictureBox&>(control), r);
      break;
    case ControlKind::Label:
      paintLabel(static_cast<const Label&>(control), r);
      break;
    case ControlKind::Frame:
      paintFrame(static_cast<const Frame&>(control), r);
      break;
    case ControlKind::Line:
      paintLine(static_cast<const Line&>(control));
      break;
    default:
      break;
  }
  cr_->restore();
}

void Painter::paintPlaceholder(const PixelRect& r) {
  cr_->save();
  cr_->rectangle(r.x, r.y, r.width, r.height);
  cr_->clip();
  cr_->set_source_rgb(1.0, 0.0, 1.0);
  cr_->paint();
  cr_->set_source_rgb(0.0, 0.0, 0.0);
  cr_->set_line_width(1.0);
  cr_->move_to(r.x, r.y);
  cr_->line_to(r.x + r.width, r.y + r.height);
  cr_->move_to(r.x + r.width, r.y);
  cr_->line_to(r.x, r.y + r.height);
  cr_->stroke();
  cr_->restore();
}

void Painter::paintSunkenBorder(const PixelRect& r, int thickness) {
  // The classic sunken edge: shadow above and left, highlight below and right; the inner ring is
  // darker above and lighter below.
  struct Ring {
    Color topLeft, bottomRight;
  };
  const Ring rings[2] = {{rgb(128, 128, 128), rgb(255, 255, 255)}, {rgb(0, 0, 0), rgb(192, 192, 192)}};
  for (int i = 0; i < thickness && i < 2; ++i) {
    const double x0 = r.x + i + 0.5, y0 = r.y + i + 0.5;
    const double x1 = r.x + r.width - i - 0.5, y1 = r.y + r.height - i - 0.5;
    cr_->set_line_width(1.0);
    setColor(rings[i].topLeft);
    cr_->move_to(x0, y1);
    cr_->line_to(x0, y0);
    cr_->line_to(x1, y0);
    cr_->stroke();
    setColor(rings[i].bottomRight);
    cr_->move_to(x1, y0);
    cr_->line_to(x1, y1);
    cr_->line_to(x0, y1);
    cr_->stroke();
  }
}

void Painter::paintPicture(const PictureBox& box, const PixelRect& r) {
  fill(r, box.BackColor());
  const int border = box.BorderStyle() == BorderStyle::FixedSingle ? kPictureBorder : 0;
  const PixelRect inner{r.x + border, r.y + border, std::max(r.width - 2 * border, 0), std::max(r.height - 2 * border, 0)};
  if (!box.Picture().empty()) {
    if (auto picture = pictures_.surface(box.Picture())) {
      cr_->save();
      cr_->rectangle(inner.x, inner.y, inner.width, inner.height);
      cr_->clip();
      cr_->set_source(picture, inner.x, inner.y);
      cr_->paint();
      cr_->restore();
    } else {
      paintPlaceholder(inner);
    }
  }
  if (border) paintSunkenBorder(r, border);
}

Glib::RefPtr<Pango::Layout> Painter::layout(const std::string& caption, const Font& font) {
  const AccessKey::Shown shown = AccessKey::parse(caption);
  auto layout = Pango::Layout::create(cr_);
  layout->set_font_description(Fonts::description(font));
  layout->set_text(shown.text);
  Pango::AttrList attributes;
  if (font.underline) {
    auto all = Pango::Attribute::create_attr_underline(Pango::UNDERLINE_SINGLE);
    attributes.insert(all);
  }
  for (const auto& [begin, end] : shown.underlined) {
    auto mark = Pango::Attribute::create_attr_underline(Pango::UNDERLINE_SINGLE);
    mark.set_start_index(begin);
    mark.set_end_index(end);
    attributes.insert(mark);
  }
  layout->set_attributes(attributes);
  return layout;
}

void Painter::paintLabel(const Label& label, const PixelRect& r) {
  cr_->rectangle(r.x, r.y, r.width, r.height);
  cr_->clip();
  if (!label.transparent()) fill(r, label.BackColor());
  const int inset = label.bordered() ? 1 : 0;
  if (label.bordered()) paintSunkenBorder(r, 1);
  if (label.Caption().empty()) return;
  auto text = layout(label.Caption(), label.Font());
  // The stand-in fonts match the classic ones' widths only to a fraction of a pixel per character,
  // so a caption that was made to just fit ("BG 1" in 25 pixels) may come out a pixel wider. It
  // may overhang by that much instead of breaking onto a second line; the clip still applies.
  const int slack = kLabelWrapSlack;
  text->set_width((std::max(r.width - 2 * inset, 1) + 2 * slack) * PANGO_SCALE);
  text->set_wrap(Pango::WRAP_WORD_CHAR);
  int x = r.x + inset;
  switch (label.alignment()) {
    case Alignment::Left:
      text->set_alignment(Pango::ALIGN_LEFT);
      break;
    case Alignment::Right:
      text->set_alignment(Pango::ALIGN_RIGHT);
      x -= 2 * slack;
      break;
    case Alignment::Center:
      text->set_alignment(Pango::ALIGN_CENTER);
      x -= slack;
      break;
  }
  setColor(label.ForeColor());
  cr_->move_to(x, r.y + inset);
  text->show_in_cairo_context(cr_);
}

void Painter::paintFrame(const Frame& frame, const PixelRect& r) {
  cr_->rectangle(r.x, r.y, r.width, r.height);
  cr_->clip();
  fill(r, frame.BackColor());
  auto caption = layout(frame.Caption().empty() ? " " : frame.Caption(), frame.Font());
  int textWidth = 0, textHeight = 0;
  caption->get_pixel_size(textWidth, textHeight);
  // The etched border runs through the middle of the caption's line, as a group box's does.
  const int top = r.y + textHeight / 2;
  const PixelRect outer{r.x, top, r.width - 1, r.y + r.height - top - 1};
  cr_->set_line_width(1.0);
  setColor(rgb(128, 128, 128));
  cr_->rectangle(outer.x + 0.5, outer.y + 0.5, outer.width - 1, outer.height - 1);
  cr_->stroke();
  setColor(rgb(255, 255, 255));
  cr_->rectangle(outer.x + 1.5, outer.y + 1.5, outer.width - 1, outer.height - 1);
  cr_->stroke();
  if (frame.Caption().empty()) return;
  fill(PixelRect{r.x + kFrameCaptionLeft - kFrameCaptionGap, r.y, textWidth + 2 * kFrameCaptionGap, textHeight},
       frame.BackColor());
  setColor(frame.ForeColor());
  cr_->move_to(r.x + kFrameCaptionLeft, r.y);
  caption->show_in_cairo_context(cr_);
}

void Painter::paintLine(const Line& line) {
  const Control* container = line.container();
  const double ox = container ? container->absoluteLeft() : 0;
  const double oy = container ? container->absoluteTop() : 0;
  const int width = std::max(line.BorderWidth(), 1);
  const int x1 = toPixels(ox + line.X1()), y1 = toPixels(oy + line.Y1());
  const int x2 = toPixels(ox + line.X2()), y2 = toPixels(oy + line.Y2());
  // An odd width is centred on the pixel row (or column) across the line, an even one on the edge
  // between two rows, so that straight lines cover whole pixels.
  const double across = width % 2 ? 0.5 : 0.0;
  const double dx = x1 == x2 ? across : 0.0, dy = y1 == y2 ? across : 0.0;
  setColor(line.BorderColor());
  cr_->set_line_width(width);
  cr_->set_line_cap(Cairo::LINE_CAP_BUTT);
  cr_->move_to(x1 + dx, y1 + dy);
  cr_->line_to(x2 + dx, y2 + dy);
  cr_->stroke();
}

}  // namespace velmora::gtk
