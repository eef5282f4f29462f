#pragma once

#include <cairomm/surface.h>
#include <gdkmm/pixbuf.h>

namespace velmora::gtk {

// An opaque picture copied into a pixmap of the X server, ready to draw with cairo. Drawing it then
// copies between pixmaps on the server; this process keeps no decoded copy, and the upload goes
// through plain requests, so no shared-memory segment is left behind either. Returns null where
// that is not possible (no X display, a picture with alpha, an unusual visual); the caller then
// keeps the picture in an image surface.
Cairo::RefPtr<Cairo::Surface> makeServerPicture(const Glib::RefPtr<Gdk::Pixbuf>& picture);

}  // namespace velmora::gtk
