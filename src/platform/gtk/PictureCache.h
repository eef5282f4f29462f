#pragma once

#include <functional>
#include <future>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <cairomm/surface.h>
#include <gdkmm/pixbuf.h>

#include "platform/gtk/ServerPicture.h"

namespace velmora::gtk {

// The compiled-in pictures, each decoded once and kept for the toolkit's lifetime. A picture that
// can't be had is reported once on stderr and drawn as a placeholder by its users.
//
// A picture to draw is kept only in its drawing surface: an opaque one in a pixmap of the X server
// where there is one (see ServerPicture), so that drawing it copies between pixmaps and no decoded
// copy stays in this process. Only pictures asked for as pixbufs (window icons) keep their pixbuf.
class PictureCache {
 public:
  // Makes the picture of a name, or returns null.
  using Loader = std::function<Glib::RefPtr<Gdk::Pixbuf>(const std::string& name)>;

  explicit PictureCache(Loader loader = loadResource);
  ~PictureCache();
  PictureCache(const PictureCache&) = delete;
  PictureCache& operator=(const PictureCache&) = delete;

  // Starts decoding these pictures, and converting them for the X server, on a worker thread, so
  // that they are ready by the time they are first asked for; asking for one before that is done
  // waits for it. The loader must be safe to call from another thread (the compiled-in resources
  // are). Each decoded picture is then made into its drawing surface when the main loop has nothing
  // else to do, so that a window that shows them later only takes them.
  void prefetch(const std::vector<std::string>& names);

  // The picture, or null when there is none.
  Glib::RefPtr<Gdk::Pixbuf> get(const std::string& name);
  // The same picture ready to draw with cairo, converted once; null when there is none.
  Cairo::RefPtr<Cairo::Surface> surface(const std::string& name);
  // Whether the picture's drawing surface is made already (or the picture known to be missing).
  bool hasSurface(const std::string& name) const { return surfaces_.contains(name); }

  // The program's own pictures: "/org/velmora/pictures/<name>" in the compiled-in resources.
  static Glib::RefPtr<Gdk::Pixbuf> loadResource(const std::string& name);

 private:
  // A picture decoded ahead, with its pixels converted for the X server where it is opaque.
  struct Decoded {
    Glib::RefPtr<Gdk::Pixbuf> picture;
    Rgb24Pixels pixels;
  };

  // Decodes the picture now, or takes it from the worker.
  Decoded load(const std::string& name);
  // Makes the surface of one picture the worker has finished; false once none is left to make.
  bool makeOneDecodedSurface();


  Loader loader_;
  std::map<std::string, Glib::RefPtr<Gdk::Pixbuf>> pictures_;
  std::map<std::string, Cairo::RefPtr<Cairo::Surface>> surfaces_;
  std::map<std::string, std::future<Decoded>> prefetched_;
  unsigned surfaceMaker_ = 0;  // the main loop's source that runs makeOneDecodedSurface
  std::jthread prefetcher_;  // last: joined before the rest goes
};

}  // namespace velmora::gtk
