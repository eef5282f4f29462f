#include "platform/gtk/Colors.h"

#include <cstdio>

namespace velmora::gtk {

namespace {

Gdk::RGBA fromRgb(int r, int g, int b) {
  Gdk::RGBA c;
  c.set_rgba_u(static_cast<gushort>(r * 257), static_cast<gushort>(g * 257), static_cast<gushort>(b * 257));
  return c;
}

struct SystemColor {
  const char* themeName;  // a colour the GTK theme defines, or null
  int r, g, b;            // the classic value when the theme has no such colour
};

SystemColor systemColor(unsigned index) {
  switch (index) {
    case 5:   // window background
    case 24:  // tooltip background
      return {"theme_base_color", 255, 255, 255};
    case 4:  // menu bar
      return {"theme_bg_color", 192, 192, 192};
    case 7:   // menu text
    case 8:   // window text
    case 9:   // caption text
    case 18:  // button text
    case 23:  // tooltip text
      return {"theme_text_color", 0, 0, 0};
    case 13:  // selection
      return {"theme_selected_bg_color", 0, 0, 128};
    case 14:  // selected text
      return {"theme_selected_fg_color", 255, 255, 255};
    case 16:  // button shadow
    case 17:  // grey text
      return {"insensitive_fg_color", 128, 128, 128};
    case 20:  // button highlight
      return {nullptr, 255, 255, 255};
    case 21:  // dark shadow
      return {nullptr, 0, 0, 0};
    default:  // button face and the other surfaces
      return {"theme_bg_color", 192, 192, 192};
  }
}

}  // namespace

std::string Colors::css(forms::Color c) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", forms::redOf(c), forms::greenOf(c), forms::blueOf(c));
  return text;
}

Gdk::RGBA Colors::resolve(forms::Color c, const Glib::RefPtr<Gtk::StyleContext>& theme) {
  if (!isSystem(c)) return fromRgb(forms::redOf(c), forms::greenOf(c), forms::blueOf(c));
  const SystemColor sys = systemColor(c & 0xFFu);
  Gdk::RGBA looked;
  if (sys.themeName && theme && theme->lookup_color(sys.themeName, looked)) return looked;
  return fromRgb(sys.r, sys.g, sys.b);
}

}  // namespace velmora::gtk
