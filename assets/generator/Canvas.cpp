/*
 * Implements Canvas, which owns a cairo image surface and its context from construction to
 * destruction. Drawing either goes through the context or, in shade, writes packed pixels straight
 * into the surface's memory. That direct path is bracketed by flush and mark_dirty so that cairo
 * and direct access see the same data. The picture is saved as PNG through cairo, or as JPEG by
 * copying the RGB bytes into a GdkPixbuf. Free helpers set colours and gradient stops with alpha
 * and draw soft radial glows.
 */
#include "Canvas.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdint>
#include <stdexcept>

namespace velmora::assets::generator {

Canvas::Canvas(int width, int height, bool withAlpha)
    : width_(width),
      height_(height),
      surface_(cairo_image_surface_create(withAlpha ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24, width, height)),
      cr_(cairo_create(surface_)) {
  // Opaque canvases start as solid black.
  if (!withAlpha) fill({0, 0, 0});
}

Canvas::~Canvas() {
  // The context refers to the surface, so it is destroyed first.
  cairo_destroy(cr_);
  cairo_surface_destroy(surface_);
}

void Canvas::fill(const Colour& c) {
  cairo_save(cr_);
  // The SOURCE operator replaces pixels, alpha included, instead of blending. save and restore
  // keep the caller's operator and source.
  cairo_set_operator(cr_, CAIRO_OPERATOR_SOURCE);
  setSource(cr_, c);
  cairo_paint(cr_);
  cairo_restore(cr_);
}

void Canvas::shade(const std::function<Colour(double x, double y)>& colourAt) {
  // The flush pushes pending drawing into memory before the direct writes. mark_dirty afterwards
  // tells cairo the memory has changed.
  cairo_surface_flush(surface_);
  unsigned char* data = cairo_image_surface_get_data(surface_);
  const int stride = cairo_image_surface_get_stride(surface_);
  for (int y = 0; y < height_; ++y) {
    // Rows can be padded, so each row is found through the stride and not through width times
    // four.
    auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    for (int x = 0; x < width_; ++x) {
      const Colour c = colourAt(x + 0.5, y + 0.5);
      // Each pixel is packed as one 32-bit word, alpha in the top byte (forced opaque), then red,
      // green and blue.
      row[x] = 0xFF000000u | (std::uint32_t{toByte(c.r)} << 16) | (std::uint32_t{toByte(c.g)} << 8) | toByte(c.b);
    }
  }
  cairo_surface_mark_dirty(surface_);
}

void Canvas::writePng(const std::string& path) {
  cairo_surface_flush(surface_);
  if (cairo_surface_write_to_png(surface_, path.c_str()) != CAIRO_STATUS_SUCCESS)
    throw std::runtime_error("cannot write " + path);
}

void Canvas::writeJpeg(const std::string& path, int quality) {
  cairo_surface_flush(surface_);
  const unsigned char* data = cairo_image_surface_get_data(surface_);
  const int stride = cairo_image_surface_get_stride(surface_);
  // The pixbuf has no alpha channel and uses 3 bytes per pixel, and its own row stride.
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, width_, height_);
  guchar* out = gdk_pixbuf_get_pixels(pixbuf);
  const int outStride = gdk_pixbuf_get_rowstride(pixbuf);
  for (int y = 0; y < height_; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    guchar* o = out + static_cast<std::ptrdiff_t>(y) * outStride;
    for (int x = 0; x < width_; ++x) {
      // The red, green and blue bytes are taken from the packed word, and alpha is dropped.
      o[3 * x] = static_cast<guchar>(row[x] >> 16);
      o[3 * x + 1] = static_cast<guchar>(row[x] >> 8);
      o[3 * x + 2] = static_cast<guchar>(row[x]);
    }
  }
  const std::string q = std::to_string(quality);
  GError* error = nullptr;
  // The options are key and value strings, ending with nullptr.
  const gboolean saved = gdk_pixbuf_save(pixbuf, path.c_str(), "jpeg", &error, "quality", q.c_str(), nullptr);
  // The pixbuf is released before the check, so it is freed on both paths. The error text is
  // copied before the error is freed.
  g_object_unref(pixbuf);
  if (!saved) {
    const std::string why = error ? error->message : "unknown error";
    if (error) g_error_free(error);
    throw std::runtime_error("cannot write " + path + ": " + why);
  }
}

void setSource(cairo_t* cr, const Colour& c, double alpha) { cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha); }

void addStop(cairo_pattern_t* p, double offset, const Colour& c, double alpha) {
  cairo_pattern_add_color_stop_rgba(p, offset, c.r, c.g, c.b, alpha);
}

void glow(cairo_t* cr, double x, double y, double radius, const Colour& c, double alpha) {
  cairo_pattern_t* p = cairo_pattern_create_radial(x, y, 0, x, y, radius);
  // A roughly Gaussian fall-off looks like light; a linear one looks like a painted disc.
  addStop(p, 0.0, c, alpha);
  addStop(p, 0.25, c, alpha * 0.55);
  addStop(p, 0.5, c, alpha * 0.2);
  addStop(p, 0.75, c, alpha * 0.05);
  addStop(p, 1.0, c, 0.0);
  cairo_set_source(cr, p);
  // Only the disc is filled, so nothing is drawn beyond the radius.
  cairo_arc(cr, x, y, radius, 0, 2 * 3.141592653589793);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
}

}  // namespace velmora::assets::generator
