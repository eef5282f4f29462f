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

Cairo::RefPtr<Cairo::Surface> makeServerPicture(const Glib::RefPtr<Gdk::Pixbuf>& picture) {
  GdkDisplay* gdkDisplay = gdk_display_get_default();
  if (!picture || picture->get_has_alpha() || !gdkDisplay || !GDK_IS_X11_DISPLAY(gdkDisplay)) return {};
  Visual* visual = rgb24Visual(gdkDisplay);
  if (!visual) return {};
  Display* display = GDK_DISPLAY_XDISPLAY(gdkDisplay);
  const int width = picture->get_width(), height = picture->get_height();

  // The pixels in cairo's layout, only for as long as the upload takes.
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  cairo_t* cr = cairo_create(image);
  gdk_cairo_set_source_pixbuf(cr, picture->gobj(), 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_flush(image);
  if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(image);
    return {};
  }

  const Window root = DefaultRootWindow(display);
  const Pixmap pixmap = XCreatePixmap(display, root, width, height, 24);
  XImage* upload = XCreateImage(display, visual, 24, ZPixmap, 0, reinterpret_cast<char*>(cairo_image_surface_get_data(image)),
                                width, height, 32, cairo_image_surface_get_stride(image));
  // cairo's pixels are in the machine's own byte order; Xlib converts if the server's differs.
  upload->byte_order = G_BYTE_ORDER == G_LITTLE_ENDIAN ? LSBFirst : MSBFirst;
  GC gc = XCreateGC(display, pixmap, 0, nullptr);
  // Xlib cuts an image larger than one request into several.
  XPutImage(display, pixmap, gc, upload, 0, 0, 0, 0, width, height);
  XFreeGC(display, gc);
  upload->data = nullptr;  // the pixels belong to the image surface
  XDestroyImage(upload);
  cairo_surface_destroy(image);

  cairo_surface_t* surface = cairo_xlib_surface_create(display, pixmap, visual, width, height);
  cairo_surface_set_user_data(surface, &kPixmapOwnerKey, new PixmapOwner{display, pixmap}, freePixmap);
  return Cairo::RefPtr<Cairo::Surface>(new Cairo::Surface(surface, true));
}

}  // namespace velmora::gtk
