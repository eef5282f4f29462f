#pragma once

#include <cstdint>
#include <memory>

#include <cairomm/surface.h>
#include <gdkmm/pixbuf.h>

namespace velmora::gtk {

// An opaque picture's pixels as a 24-bit true-colour X visual lays them out: 0x00RRGGBB words in
// the machine's byte order. Made without the display, so on any thread.
struct Rgb24Pixels {
  int width = 0;
  int height = 0;
  std::unique_ptr<std::uint32_t[]> words;  // null for a picture with alpha
};
Rgb24Pixels rgb24Pixels(const Glib::RefPtr<Gdk::Pixbuf>& picture);

// An opaque picture copied into a pixmap of the X server, ready to draw with cairo. Drawing it then
// copies between pixmaps on the server; this process keeps no decoded copy, and the upload goes
// through plain requests, so no shared-memory segment is left behind either. Pixels converted
// beforehand are used as they are. Returns null where that is not possible (no X display, a
// picture with alpha, an unusual visual); the caller then keeps the picture in an image surface.
Cairo::RefPtr<Cairo::Surface> makeServerPicture(const Glib::RefPtr<Gdk::Pixbuf>& picture, Rgb24Pixels converted = {});

}  // namespace velmora::gtk
