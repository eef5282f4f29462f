#pragma once

#include <string>

#include <gdkmm/rgba.h>
#include <gtkmm/stylecontext.h>

#include "platform/forms/Types.h"

namespace velmora::gtk {

// Colours of the forms runtime (&H00BBGGRR, or &H8000000n for a system colour) on screen. System
// colours stand for the desktop theme's own colours.
class Colors {
 public:
  static bool isSystem(forms::Color c) { return (c & 0x80000000u) != 0; }
  // "#rrggbb" of a plain colour, for CSS.
  static std::string css(forms::Color c);
  // The colour to draw with; a system colour is looked up in the theme of the given style context.
  static Gdk::RGBA resolve(forms::Color c, const Glib::RefPtr<Gtk::StyleContext>& theme);
};

}  // namespace velmora::gtk
