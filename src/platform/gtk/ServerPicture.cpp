#include "platform/gtk/ServerPicture.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cairo-xlib.h>
#include <gdk/gdk.h>
#include <gdk/gdkx.h>


namespace velmora::gtk {

namespace {

struct PixmapOwner {
  Display* display;
  Pixmap pixmap;
};

const cairo_user_data_key_t kPixmapOwnerKey{};

void freePixmap(void* data) {
  auto* owner = static_cast<PixmapOwner*>(data);
  XFreePixmap(owner->display, owner->pixmap);
  delete owner;
}

// The system visual when its pixels are laid out as cairo's RGB24 (the usual 24-bit true colour).
Visual* rgb24Visual(GdkDisplay* display) {
  GdkVisual* visual = gdk_screen_get_system_visual(gdk_display_get_default_screen(display));
  if (!visual || gdk_visual_get_depth(visual) != 24) return nullptr;
  Visual* x = GDK_VISUAL_XVISUAL(visual);
  if (x->red_mask != 0xff0000 || x->green_mask != 0x00ff00 || x->blue_mask != 0x0000ff) return nullptr;
  return x;
}

}  // namespace

Rgb24Pixels rgb24Pixels(const Glib::RefPtr<Gdk::Pixbuf>& picture) {
  if (!picture || picture->get_has_alpha()) return {};
  Rgb24Pixels out{picture->get_width(), picture->get_height(), nullptr};
  // Every word is written below; the buffer needs no clearing first.
  out.words.reset(new std::uint32_t[static_cast<std::size_t>(out.width) * out.height]);
  const guint8* rows = picture->get_pixels();
  const int rowstride = picture->get_rowstride(), channels = picture->get_n_channels();
  for (int y = 0; y < out.height; ++y) {
    const guint8* from = rows + static_cast<std::size_t>(y) * rowstride;
    std::uint32_t* to = out.words.get() + static_cast<std::size_t>(y) * out.width;
    for (int x = 0; x < out.width; ++x, from += channels) to[x] = std::uint32_t{from[0]} << 16 | from[1] << 8 | from[2];
  }
  return out;
}

Cairo::RefPtr<Cairo::Surface> makeServerPicture(const Glib::RefPtr<Gdk::Pixbuf>& picture, Rgb24Pixels converted) {
  GdkDisplay* gdkDisplay = gdk_display_get_default();
  if (!picture || picture->get_has_alpha() || !gdkDisplay || !GDK_IS_X11_DISPLAY(gdkDisplay)) return {};
  Visual* visual = rgb24Visual(gdkDisplay);
  if (!visual) return {};
  Display* display = GDK_DISPLAY_XDISPLAY(gdkDisplay);
  // The pixels are kept only for as long as the upload takes.
  const Rgb24Pixels pixels = converted.words ? std::move(converted) : rgb24Pixels(picture);
  const int width = pixels.width, height = pixels.height;

  const Window root = DefaultRootWindow(display);
  const Pixmap pixmap = XCreatePixmap(display, root, width, height, 24);
  XImage* upload = XCreateImage(display, visual, 24, ZPixmap, 0, reinterpret_cast<char*>(pixels.words.get()), width, height,
                                32, width * 4);
  // The words are in the machine's own byte order; Xlib converts if the server's differs.
  upload->byte_order = G_BYTE_ORDER == G_LITTLE_ENDIAN ? LSBFirst : MSBFirst;
  GC gc = XCreateGC(display, pixmap, 0, nullptr);
  // Xlib cuts an image larger than one request into several.
  XPutImage(display, pixmap, gc, upload, 0, 0, 0, 0, width, height);
  XFreeGC(display, gc);
  upload->data = nullptr;  // the pixels are not Xlib's to free
  XDestroyImage(upload);

  cairo_surface_t* surface = cairo_xlib_surface_create(display, pixmap, visual, width, height);
  cairo_surface_set_user_data(surface, &kPixmapOwnerKey, new PixmapOwner{display, pixmap}, freePixmap);
  return Cairo::RefPtr<Cairo::Surface>(new Cairo::Surface(surface, true));
}

}  // namespace velmora::gtk
