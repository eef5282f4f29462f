#pragma once

#include <cmath>

#include "platform/forms/Types.h"

namespace velmora::gtk {

// Twips to whole pixels, to the nearest pixel.
inline int toPixels(forms::Twips t) { return static_cast<int>(std::lround(t / forms::kTwipsPerPixel)); }

inline forms::Twips toTwips(double pixels) { return static_cast<forms::Twips>(pixels * forms::kTwipsPerPixel); }

// A rectangle in pixels whose edges are rounded separately, so that controls that touch in twips
// also touch on screen.
struct PixelRect {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const PixelRect&) const = default;
};

inline PixelRect pixelRect(forms::Twips left, forms::Twips top, forms::Twips width, forms::Twips height) {
  const int x = toPixels(left), y = toPixels(top);
  return PixelRect{x, y, toPixels(left + width) - x, toPixels(top + height) - y};
}

}  // namespace velmora::gtk
