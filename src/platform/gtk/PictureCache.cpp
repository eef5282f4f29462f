#include "platform/gtk/PictureCache.h"

#include <gdk/gdk.h>
#include <glibmm/error.h>

#include "assets/Assets.h"
#include "platform/log/Log.h"

namespace velmora::gtk {

PictureCache::PictureCache(Loader loader) : loader_(std::move(loader)) {}

Glib::RefPtr<Gdk::Pixbuf> PictureCache::get(const std::string& name) {
  if (name.empty()) return {};
  auto it = pictures_.find(name);
  if (it != pictures_.end()) return it->second;
  Glib::RefPtr<Gdk::Pixbuf> picture = loader_ ? loader_(name) : Glib::RefPtr<Gdk::Pixbuf>();
  if (!picture) log::warning("picture \"" + name + "\" is missing; a placeholder shows instead");
  pictures_.emplace(name, picture);
  return picture;
}

Cairo::RefPtr<Cairo::Surface> PictureCache::surface(const std::string& name) {
  auto it = surfaces_.find(name);
  if (it != surfaces_.end()) return it->second;
  Cairo::RefPtr<Cairo::Surface> surface;
  if (auto picture = get(name))
    surface = Cairo::RefPtr<Cairo::Surface>(new Cairo::Surface(gdk_cairo_surface_create_from_pixbuf(picture->gobj(), 1, nullptr), true));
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
