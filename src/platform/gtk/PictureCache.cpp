#include "platform/gtk/PictureCache.h"

#include <malloc.h>

#include <gdk/gdk.h>
#include <glibmm/error.h>

#include "assets/Assets.h"
#include "platform/gtk/ServerPicture.h"
#include "platform/log/Log.h"

namespace velmora::gtk {

PictureCache::PictureCache(Loader loader) : loader_(std::move(loader)) {}

Glib::RefPtr<Gdk::Pixbuf> PictureCache::load(const std::string& name) {
  Glib::RefPtr<Gdk::Pixbuf> picture = loader_ ? loader_(name) : Glib::RefPtr<Gdk::Pixbuf>();
  if (!picture) log::warning("picture \"" + name + "\" is missing; a placeholder shows instead");
  return picture;
}

Glib::RefPtr<Gdk::Pixbuf> PictureCache::get(const std::string& name) {
  if (name.empty()) return {};
  auto it = pictures_.find(name);
  if (it != pictures_.end()) return it->second;
  auto surfaceMade = surfaces_.find(name);
  // A picture known to be missing is not looked for again.
  Glib::RefPtr<Gdk::Pixbuf> picture =
      surfaceMade != surfaces_.end() && !surfaceMade->second ? Glib::RefPtr<Gdk::Pixbuf>() : load(name);
  pictures_.emplace(name, picture);
  return picture;
}

Cairo::RefPtr<Cairo::Surface> PictureCache::surface(const std::string& name) {
  if (name.empty()) return {};
  auto it = surfaces_.find(name);
  if (it != surfaces_.end()) return it->second;
  // A pixbuf kept for someone else is used; otherwise the decoded picture goes once converted.
  auto kept = pictures_.find(name);
  const bool decodedHere = kept == pictures_.end();
  Cairo::RefPtr<Cairo::Surface> surface;
  {
    const Glib::RefPtr<Gdk::Pixbuf> picture = decodedHere ? load(name) : kept->second;
    if (picture) {
      surface = makeServerPicture(picture);
      if (!surface)
        surface = Cairo::RefPtr<Cairo::Surface>(new Cairo::Surface(gdk_cairo_surface_create_from_pixbuf(picture->gobj(), 1, nullptr), true));
    }
  }
  // The decoded pixels were large and are gone: give their pages back rather than keep them in
  // the heap, where the allocator would hold on to them.
  if (decodedHere && surface) malloc_trim(0);
  surfaces_.emplace(name, surface);
  return surface;
}

Glib::RefPtr<Gdk::Pixbuf> PictureCache::loadResource(const std::string& name) {
  assets::ensureRegistered();
  try {
    return Gdk::Pixbuf::create_from_resource("/org/velmora/pictures/" + name);
  } catch (const Glib::Error&) {
    return {};
  }
}

}  // namespace velmora::gtk
