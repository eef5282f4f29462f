#pragma once

#include <cstdint>
#include <memory>

#include <cairomm/surface.h>
#include <gdkmm/pixbuf.h>

struct _XDisplay;

namespace velmora::gtk {

// An opaque picture's pixels as a 24-bit true-colour X visual lays them out: 0x00RRGGBB words in
// the machine's byte order. Made without the display, so on any thread.
struct Rgb24Pixels {
  int width = 0;
  int height = 0;
  std::unique_ptr<std::uint32_t[]> words;  // null for a picture with alpha
};
Rgb24Pixels rgb24Pixels(const Glib::RefPtr<Gdk::Pixbuf>& picture);

// A connection of its own to GTK's X server, so that a worker thread can copy pictures into pixmaps
// while the loop goes on. The pixmaps belong to this connection; the surfaces made of them keep it
// open for as long as they are drawn.
class PictureUploader {
 public:
  // Connects when GTK runs on an X display whose system visual takes RGB24 pixels; else null.
  // Call from the loop's thread.
  static std::shared_ptr<PictureUploader> connect();
  ~PictureUploader();
  PictureUploader(const PictureUploader&) = delete;
  PictureUploader& operator=(const PictureUploader&) = delete;

  // Copies the pixels into a new pixmap and returns once the server has it; 0 when it can't.
  // One thread at a time.
  unsigned long upload(const Rgb24Pixels& pixels);
  void release(unsigned long pixmap);

 private:
  PictureUploader(_XDisplay* display, void* visual) : display_(display), visual_(visual) {}
  _XDisplay* display_;
  void* visual_;  // the connection's RGB24 Visual (Xlib's Visual has no name to declare it by)
};

// A picture made ready away from the loop: its pixels converted, and already in a pixmap of the
// server where an uploader took them.
struct PreparedPicture {
  Rgb24Pixels pixels;
  std::shared_ptr<PictureUploader> uploader;
  unsigned long pixmap = 0;
};
PreparedPicture preparePicture(const Glib::RefPtr<Gdk::Pixbuf>& picture,
                               const std::shared_ptr<PictureUploader>& uploader);

// An opaque picture copied into a pixmap of the X server, ready to draw with cairo. Drawing it then
// copies between pixmaps on the server; this process keeps no decoded copy, and the upload goes
// through plain requests, so no shared-memory segment is left behind either. A picture prepared
// beforehand is used as it is. Returns null where that is not possible (no X display, a picture
// with alpha, an unusual visual); the caller then keeps the picture in an image surface.
Cairo::RefPtr<Cairo::Surface> makeServerPicture(const Glib::RefPtr<Gdk::Pixbuf>& picture, PreparedPicture prepared = {});

}  // namespace velmora::gtk
