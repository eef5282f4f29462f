#pragma once

#include <cairomm/context.h>
#include <gtkmm/stylecontext.h>
#include <pangomm/layout.h>

#include "platform/forms/Form.h"
#include "platform/gtk/Geometry.h"
#include "platform/gtk/PictureCache.h"

namespace velmora::forms {
class Frame;
class Label;
class Line;
class PictureBox;
}  // namespace velmora::forms

namespace velmora::gtk {

// Draws a form's own surface (BackColor, background picture) and its windowless controls, in client
// pixels, onto one cairo context.
class Painter {
 public:
  Painter(const Cairo::RefPtr<Cairo::Context>& cr, Glib::RefPtr<Gtk::StyleContext> theme, PictureCache& pictures);

  void paintForm(const forms::Form& form, int width, int height);
  // Draws a windowless control when it is shown, clipped to its containers.
  void paintControl(const forms::Control& control);

  // Where a control draws, in client pixels; lines include their width.
  static PixelRect bounds(const forms::Control& control);

 private:
  void paintPicture(const forms::PictureBox& box, const PixelRect& r);
  void paintLabel(const forms::Label& label, const PixelRect& r);
  void paintFrame(const forms::Frame& frame, const PixelRect& r);
  void paintLine(const forms::Line& line);
  void paintPlaceholder(const PixelRect& r);
  void paintSunkenBorder(const PixelRect& r, int thickness);
  void fill(const PixelRect& r, forms::Color color);
  void setColor(forms::Color color);
  Glib::RefPtr<Pango::Layout> layout(const std::string& caption, const forms::Font& font);

  Cairo::RefPtr<Cairo::Context> cr_;
  Glib::RefPtr<Gtk::StyleContext> theme_;
  PictureCache& pictures_;
};

}  // namespace velmora::gtk
