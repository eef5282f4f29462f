#pragma once

#include <string>

#include <pangomm/fontdescription.h>

#include "platform/forms/Types.h"

namespace velmora::gtk {

// The design's fonts on this system: free stand-ins for the classic names, and sizes in points at
// 96 dpi turned into absolute pixel sizes, so that the X server's DPI setting changes nothing.
class Fonts {
 public:
  static std::string family(const std::string& designName);
  static int pixelSize(float points);
  static Pango::FontDescription description(const forms::Font& font);
  // CSS declarations for a widget's font (family, size, weight, style, underline).
  static std::string css(const forms::Font& font);
};

}  // namespace velmora::gtk
