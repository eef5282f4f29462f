#include "platform/gtk/ServerPicture.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cairo-xlib.h>
#include <gdk/gdk.h>
#include <gdk/gdkx.h>


namespace velmora::gtk {

namespace {

// What a pixmap's surface keeps: the connection the pixmap belongs to, the main display's or an
// uploader's.
struct PixmapOwner {
  Display* display;
  Pixmap pixmap;
  std::shared_ptr<PictureUploader> uploader;
};

const cairo_user_data_key_t kPixmapOwnerKey{};

void freePixmap(void* data) {
  auto* owner = static_cast<PixmapOwner*>(data);
  if (owner->uploader)
    owner->uploader->release(owner->pixmap);
  else
    XFreePixmap(owner->display, owner->pixmap);
  delete owner;
}

bool isRgb24(const Visual* visual) {
  return visual && visual->red_mask == 0xff0000 && visual->green_mask == 0x00ff00 && visual->blue_mask == 0x0000ff;
}

// The system visual when its pixels are laid out as cairo's RGB24 (the usual 24-bit true colour).
Visual* rgb24Visual(GdkDisplay* display) {
  GdkVisual* visual = gdk_screen_get_system_visual(gdk_display_get_default_screen(display));
  if (!visual || gdk_visual_get_depth(visual) != 24) return nullptr;
  Visual* x = GDK_VISUAL_XVISUAL(visual);
  return isRgb24(x) ? x : nullptr;
}

// Copies the pixels into a new pixmap of depth 24 on the display's default screen.
Pixmap uploadPixels(Display* display, Visual* visual, const Rgb24Pixels& pixels) {
  const int width = pixels.width, height = pixels.height;
  const Pixmap pixmap = XCreatePixmap(display, DefaultRootWindow(display), width, height, 24);
  XImage* upload = XCreateImage(display, visual, 24, ZPixmap, 0, reinterpret_cast<char*>(pixels.words.get()),
                                width, height, 32, width * 4);
  // The words are in the machine's own byte order; Xlib converts if the server's differs.
  upload->byte_order = G_BYTE_ORDER == G_LITTLE_ENDIAN ? LSBFirst : MSBFirst;
  GC gc = XCreateGC(display, pixmap, 0, nullptr);
  // Xlib cuts an image larger than one request into several.
  XPutImage(display, pixmap, gc, upload, 0, 0, 0, 0, width, height);
  XFreeGC(display, gc);
  upload->data = nullptr;  // the pixels are not Xlib's to free
  XDestroyImage(upload);
  return pixmap;
}

}  // namespace

std::shared_ptr<PictureUploader> PictureUploader::connect() {
  GdkDisplay* gdkDisplay = gdk_display_get_default();
  if (!gdkDisplay || !GDK_IS_X11_DISPLAY(gdkDisplay) || !rgb24Visual(gdkDisplay)) return {};
  Display* display = XOpenDisplay(gdk_display_get_name(gdkDisplay));
  if (!display) return {};
  XVisualInfo wanted{};
  wanted.screen = DefaultScreen(display);
  wanted.depth = 24;
  wanted.c_class = TrueColor;
  int count = 0;
  Visual* visual = nullptr;
  if (XVisualInfo* found = XGetVisualInfo(display, VisualScreenMask | VisualDepthMask | VisualClassMask, &wanted, &count)) {
    for (int i = 0; i < count && !visual; ++i)
      if (isRgb24(found[i].visual)) visual = found[i].visual;
    XFree(found);
  }
  if (!visual) {
    XCloseDisplay(display);
    return {};
  }
  return std::shared_ptr<PictureUploader>(new PictureUploader(display, visual));
}

PictureUploader::~PictureUploader() { XCloseDisplay(display_); }

unsigned long PictureUploader::upload(const Rgb24Pixels& pixels) {
  if (!pixels.words) return 0;
  const Pixmap pixmap = uploadPixels(display_, static_cast<Visual*>(visual_), pixels);
  // Requests of two connections are not ordered among each other: the pixmap must be complete
  // before the loop's connection draws from it.
  XSync(display_, False);
  return pixmap;
}

void PictureUploader::release(unsigned long pixmap) {
  XFreePixmap(display_, pixmap);
  XFlush(display_);
}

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

PreparedPicture preparePicture(const Glib::RefPtr<Gdk::Pixbuf>& picture,
                               const std::shared_ptr<PictureUploader>& uploader) {
  PreparedPicture prepared{rgb24Pixels(picture), nullptr, 0};
  if (uploader && prepared.pixels.words) {
    prepared.pixmap = uploader->upload(prepared.pixels);
    if (prepared.pixmap) {
      prepared.uploader = uploader;
      prepared.pixels.words.reset();  // the server has them now
    }
  }
  return prepared;
}

Cairo::RefPtr<Cairo::Surface> makeServerPicture(const Glib::RefPtr<Gdk::Pixbuf>& picture, PreparedPicture prepared) {
  GdkDisplay* gdkDisplay = gdk_display_get_default();
  if (!picture || picture->get_has_alpha() || !gdkDisplay || !GDK_IS_X11_DISPLAY(gdkDisplay)) return {};
  Visual* visual = rgb24Visual(gdkDisplay);
  if (!visual) return {};
  Display* display = GDK_DISPLAY_XDISPLAY(gdkDisplay);
  const int width = picture->get_width(), height = picture->get_height();
  PixmapOwner* owner = nullptr;
  if (prepared.pixmap) {
    owner = new PixmapOwner{display, prepared.pixmap, std::move(prepared.uploader)};
  } else {
    // The pixels are kept only for as long as the upload takes.
    const Rgb24Pixels pixels = prepared.pixels.words ? std::move(prepared.pixels) : rgb24Pixels(picture);
    owner = new PixmapOwner{display, uploadPixels(display, visual, pixels), nullptr};
  }
  cairo_surface_t* surface = cairo_xlib_surface_create(display, owner->pixmap, visual, width, height);
  cairo_surface_set_user_data(surface, &kPixmapOwnerKey, owner, freePixmap);
  return Cairo::RefPtr<Cairo::Surface>(new Cairo::Surface(surface, true));
}

}  // namespace velmora::gtk
