#pragma once

#include <cairo.h>

#include <functional>
#include <string>

#include "Colour.h"

namespace velmora::assets::generator {

// An image surface with its drawing context. Pictures without transparency use RGB24, icons ARGB32.
class Canvas {
 public:
  Canvas(int width, int height, bool withAlpha = false);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  cairo_t* cr() const { return cr_; }
  cairo_surface_t* surface() const { return surface_; }
  int width() const { return width_; }
  int height() const { return height_; }

  void fill(const Colour& c);
  // Writes every pixel from a function of its centre; used for the noise textures.
  void shade(const std::function<Colour(double x, double y)>& colourAt);
  // Throws when the file cannot be written, so the build stops instead of embedding a gap.
  void writePng(const std::string& path);
  // A JPEG of the opaque picture: the large photographic pictures decode several times faster so.
  void writeJpeg(const std::string& path, int quality);

 private:
  int width_, height_;
  cairo_surface_t* surface_;
  cairo_t* cr_;
};

void setSource(cairo_t* cr, const Colour& c, double alpha = 1.0);
void addStop(cairo_pattern_t* p, double offset, const Colour& c, double alpha = 1.0);
// A soft round glow: full colour at the centre fading to nothing at the radius.
void glow(cairo_t* cr, double x, double y, double radius, const Colour& c, double alpha);

}  // namespace velmora::assets::generator
