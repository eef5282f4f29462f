#include "platform/gtk/PictureCache.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <iterator>

#include <memory>

#include <gdk/gdk.h>
#include <gdkmm/pixbufloader.h>
#include <glibmm/error.h>

#include "assets/Assets.h"
#include "platform/process/BackgroundThread.h"
#include "platform/log/Log.h"

namespace velmora::gtk {

namespace {

// How often the loop looks for pictures the worker has finished. The lowest priority lets every
// timer tick and redraw go first; one picture's upload is shorter than a tick of the timer minimum.
constexpr guint kSurfaceMakerIntervalMs = 15;

}  // namespace

PictureCache::PictureCache(Loader loader) : loader_(std::move(loader)) {}

PictureCache::~PictureCache() {
  if (surfaceMaker_ != 0) g_source_remove(surfaceMaker_);
}

void PictureCache::prefetch(const std::vector<std::string>& names) {
  std::vector<std::pair<std::string, std::promise<Decoded>>> work;
  for (const std::string& name : names) {
    if (name.empty() || pictures_.contains(name) || surfaces_.contains(name) || prefetched_.contains(name)) continue;
    std::promise<Decoded> promise;
    prefetched_.emplace(name, promise.get_future());
    work.emplace_back(name, std::move(promise));
  }
  if (work.empty()) return;
  if (prefetcher_.joinable()) prefetcher_.join();  // one batch at a time
  auto decodeAll = [loader = loader_, work = std::move(work)]() mutable {
    for (auto& [name, promise] : work) {
      Decoded decoded;
      try {
        decoded.picture = loader ? loader(name) : Glib::RefPtr<Gdk::Pixbuf>();
        decoded.pixels = rgb24Pixels(decoded.picture);
      } catch (...) {
        decoded = {};
      }
      promise.set_value(std::move(decoded));
    }
  };
  prefetcher_ = process::startBackgroundThread(
      [decodeAll = std::make_shared<decltype(decodeAll)>(std::move(decodeAll))] { (*decodeAll)(); });
  if (surfaceMaker_ == 0)
    surfaceMaker_ = g_timeout_add_full(
        G_PRIORITY_LOW, kSurfaceMakerIntervalMs,
        [](gpointer self) -> gboolean {
          auto* cache = static_cast<PictureCache*>(self);
          if (cache->makeOneDecodedSurface()) return G_SOURCE_CONTINUE;
          cache->surfaceMaker_ = 0;
          return G_SOURCE_REMOVE;
        },
        this, nullptr);
}

bool PictureCache::makeOneDecodedSurface() {
  for (auto& [name, decoded] : prefetched_) {
    if (decoded.wait_for(std::chrono::seconds(0)) != std::future_status::ready) continue;
    surface(std::string(name));  // copied: surface() takes the entry out of the map
    return true;
  }
  return !prefetched_.empty();
}

PictureCache::Decoded PictureCache::load(const std::string& name) {
  Decoded decoded;
  if (auto it = prefetched_.find(name); it != prefetched_.end()) {
    decoded = it->second.get();
    prefetched_.erase(it);
  } else if (loader_) {
    decoded.picture = loader_(name);
  }
  if (!decoded.picture) log::warning("picture \"" + name + "\" is missing; a placeholder shows instead");
  return decoded;
}

Glib::RefPtr<Gdk::Pixbuf> PictureCache::get(const std::string& name) {
  if (name.empty()) return {};
  auto it = pictures_.find(name);
  if (it != pictures_.end()) return it->second;
  auto surfaceMade = surfaces_.find(name);
  // A picture known to be missing is not looked for again.
  Glib::RefPtr<Gdk::Pixbuf> picture =
      surfaceMade != surfaces_.end() && !surfaceMade->second ? Glib::RefPtr<Gdk::Pixbuf>() : load(name).picture;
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
    Decoded decoded = decodedHere ? load(name) : Decoded{kept->second, {}};
    if (const Glib::RefPtr<Gdk::Pixbuf> picture = decoded.picture) {
      surface = makeServerPicture(picture, std::move(decoded.pixels));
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

namespace {

// Once a picture is decoded its compressed bytes are not read again, so the pages of the program
// file that hold them need not stay in this process: they are given back to the system, which
// reads them again from the file should they ever be wanted.
void releaseCompressedBytes(const std::string& path, const guint8* data, gsize size) {
  // Only a picture stored as it is lies in the program file; a compressed one is unpacked into
  // memory of its own, which must not be touched.
  guint32 flags = 0;
  if (!g_resources_get_info(path.c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr, &flags, nullptr) ||
      (flags & G_RESOURCE_FLAGS_COMPRESSED))
    return;
  const auto start = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  // Whole pages inside the picture only: its neighbours in the file may still be in use.
  const std::uintptr_t first = (start + page - 1) & ~(page - 1), end = (start + size) & ~(page - 1);
  if (end > first) madvise(reinterpret_cast<void*>(first), end - first, MADV_DONTNEED);
}

// The program's pictures are JPEG or PNG.
std::string pictureFormat(const guint8* data, gsize size) {
  static constexpr guint8 kPng[] = {0x89, 'P', 'N', 'G'};
  return size >= sizeof kPng && std::equal(std::begin(kPng), std::end(kPng), data) ? "png" : "jpeg";
}

}  // namespace

Glib::RefPtr<Gdk::Pixbuf> PictureCache::loadResource(const std::string& name) {
  assets::ensureRegistered();
  const std::string path = "/org/velmora/pictures/" + name;
  GBytes* bytes = g_resources_lookup_data(path.c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
  if (!bytes) return {};
  gsize size = 0;
  const auto* data = static_cast<const guint8*>(g_bytes_get_data(bytes, &size));
  Glib::RefPtr<Gdk::Pixbuf> picture;
  try {
    // The loader is named by the picture's own first bytes, so that finding it does not load the
    // system's whole MIME database.
    const Glib::RefPtr<Gdk::PixbufLoader> loader = Gdk::PixbufLoader::create(pictureFormat(data, size));
    loader->write(data, size);
    loader->close();
    picture = loader->get_pixbuf();
  } catch (const Glib::Error&) {
    picture.reset();
  }
  if (picture) releaseCompressedBytes(path, data, size);
  g_bytes_unref(bytes);
  return picture;
}

}  // namespace velmora::gtk
