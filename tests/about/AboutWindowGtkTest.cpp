// The About window on the real GTK peers under the test run's X server, opened from the real main
// window (with its WebKitGTK view and compiled-in pictures), driven by real pointer and keyboard
// input through the XTest extension. Faked: the sound player (recording), the registry's contents
// (in memory, empty) and the desktop (recording shell).

#include <gdk/gdk.h>
#include <glib.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/RunLoopUntil.h"
#include "app/VelmoraApp.h"
#include "platform/gtk/FormWindow.h"
#include "platform/gtk/GlibEventLoop.h"
#include "platform/gtk/GtkToolkit.h"
#include "platform/html/webkit/WebKitHtmlView.h"
#include "platform/registry/MemoryStore.h"
#include "platform/shell/RecordingShell.h"
#include "platform/sound/RecordingSoundPlayer.h"

// Last: Xlib's macros (None, True, ...) would clash with names in the headers above.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <gdk/gdkx.h>

namespace velmora::about {
namespace {

constexpr int kPixels = 15;  // twips per pixel

Display* xdisplay() { return gdk_x11_display_get_xdisplay(gdk_display_get_default()); }

class AboutWindowGtk : public ::testing::Test {
 protected:
  AboutWindowGtk() {
    app.setExitHandler([] {});
    services.makeHtmlView = [](forms::Form& form, const std::string& name) {
      return std::make_unique<html::WebKitHtmlView>(form, name);
    };
    services.makeSoundPlayer = [](forms::Form&, const std::string&) { return std::make_unique<sound::RecordingSoundPlayer>(); };
  }
  ~AboutWindowGtk() override {
    windows.aboutWindow.unload();
    windows.velmora.unload();
    settle();
  }

  ::testing::AssertionResult waitUntil(const std::string& what, const std::function<bool()>& done) {
    // Pixels on the X server announce themselves by no event of this process: poll every 10 ms.
    if (testing::runLoopUntil(done, 30, 10)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "gave up waiting for " << what;
  }
  void settle() {
    gdk_display_sync(gdk_display_get_default());
    while (g_main_context_pending(nullptr)) g_main_context_iteration(nullptr, FALSE);
  }

  static Gtk::Window& windowOf(forms::Form& f) { return dynamic_cast<gtk::FormWindow&>(*f.peer()).window(); }
  static bool onScreen(forms::Form& f) {
    if (!f.peer()) return false;
    Gtk::Window& w = windowOf(f);
    return w.get_mapped() && w.get_window();
  }
  static std::pair<int, int> clientOrigin(forms::Form& f) {
    int x = 0, y = 0;
    windowOf(f).get_window()->get_origin(x, y);
    return {x, y};
  }
  static bool widgetShown(forms::Form& f, const forms::Control& c) {
    Gtk::Widget* w = dynamic_cast<gtk::FormWindow&>(*f.peer()).widgetOf(c);
    return w && w->get_mapped();
  }

  // Real input at a point of a form's client area, in pixels. Other tests may have windows on the
  // same X server, so the form is raised first and the click waits until the pointer is over it.
  void clickAt(forms::Form& f, int x, int y) {
    windowOf(f).get_window()->raise();
    const auto [ox, oy] = clientOrigin(f);
    XTestFakeMotionEvent(xdisplay(), -1, ox + x, oy + y, CurrentTime);
    XFlush(xdisplay());
    GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default()));
    EXPECT_TRUE(waitUntil("the pointer over " + f.name(), [&] {
      GdkWindow* under = gdk_device_get_window_at_position(pointer, nullptr, nullptr);
      return under && gdk_window_get_toplevel(under) == windowOf(f).get_window()->gobj();
    }));
    XTestFakeButtonEvent(xdisplay(), 1, True, CurrentTime);
    XTestFakeButtonEvent(xdisplay(), 1, False, CurrentTime);
    XFlush(xdisplay());
  }
  void clickOn(forms::Form& f, const forms::Control& c) {
    clickAt(f, static_cast<int>((c.absoluteLeft() + c.Width() / 2) / kPixels),
            static_cast<int>((c.absoluteTop() + c.Height() / 2) / kPixels));
  }
  void tapKey(KeySym keysym) {
    const KeyCode code = XKeysymToKeycode(xdisplay(), keysym);
    XTestFakeKeyEvent(xdisplay(), code, True, CurrentTime);
    XTestFakeKeyEvent(xdisplay(), code, False, CurrentTime);
    XFlush(xdisplay());
  }

  // A part of a form's client area as GTK draws it, 0xRRGGBB per pixel. Drawn into a picture of
  // our own, so that windows of other tests on the same X server cannot cover it.
  std::vector<std::uint32_t> drawn(forms::Form& f, int x, int y, int w, int h) {
    GtkWidget* window = GTK_WIDGET(windowOf(f).gobj());
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, gtk_widget_get_allocated_width(window),
                                                          gtk_widget_get_allocated_height(window));
    cairo_t* cr = cairo_create(surface);
    gtk_widget_draw(window, cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    std::vector<std::uint32_t> pixels;
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    for (int row = y; row < y + h; ++row)
      for (int col = x; col < x + w; ++col)
        pixels.push_back(reinterpret_cast<const std::uint32_t*>(data + row * stride)[col] & 0xFFFFFF);
    cairo_surface_destroy(surface);
    return pixels;
  }

  gtk::GlibEventLoop loop;
  gtk::GtkToolkit toolkit;
  forms::Application app{loop, &toolkit};
  registry::Registry registry{std::make_shared<registry::MemoryStore>()};
  shell::RecordingShell desktop;
  Services services{registry, desktop};
  app::VelmoraApp windows{app, services};
};

TEST_F(AboutWindowGtk, OpensAtItsPlaceOnTheSkinPanelAnOptionChangesTheBackgroundEscCloses) {
  mainwindow::Velmora& main = *windows.velmora;
  main.setVisible(true);
  ASSERT_TRUE(waitUntil("the main window on the screen", [&] { return onScreen(main); }));

  clickOn(main, main.skins);
  ASSERT_TRUE(waitUntil("the About window on the screen", [&] {
    return windows.aboutWindow.exists() && onScreen(*windows.aboutWindow);
  }));
  frmAbout& about = *windows.aboutWindow;
  EXPECT_EQ(windowOf(about).get_title(), "About Velmora");
  // Its client area at 2340, 1935 twips from the screen's corner; without a window manager there
  // is no frame, so the window's corner is there too.
  const bool windowManager =
      std::string(gdk_x11_screen_get_window_manager_name(gdk_screen_get_default())) != "unknown";
  int frameX = 0, frameY = 0;
  windowOf(about).get_window()->get_root_origin(frameX, frameY);
  EXPECT_EQ(std::make_pair(frameX, frameY), std::make_pair(2340 / kPixels, 1935 / kPixels));
  if (!windowManager) {
    EXPECT_EQ(clientOrigin(about), std::make_pair(2340 / kPixels, 1935 / kPixels));
  }
  EXPECT_EQ(windowOf(about).get_window()->get_width(), 5760 / kPixels);
  EXPECT_EQ(windowOf(about).get_window()->get_height(), 3555 / kPixels);
  EXPECT_FALSE(windowOf(about).get_resizable());

  // The skin panel: its option marks and "Contact..." show, "Skin-Browser" does not; the empty box
  // under the button column is the panel's black.
  ASSERT_TRUE(waitUntil("the option marks", [&] { return widgetShown(about, about.Option5); }));
  for (const forms::Control* c : std::initializer_list<const forms::Control*>{&about.Option1, &about.Option2, &about.Option3, &about.Option4, &about.Command1})
    EXPECT_TRUE(widgetShown(about, *c)) << c->name();
  EXPECT_FALSE(widgetShown(about, about.Command2));
  EXPECT_EQ(drawn(about, (about.Frame2.absoluteLeft() + 100) / kPixels, (about.Frame2.absoluteTop() + 1500) / kPixels, 1, 1),
            std::vector<std::uint32_t>{0x000000});

  // A part of the main window's client area where only the background shows (the HTML view is
  // hidden until the first page).
  const auto before = drawn(main, 100, 200, 150, 150);
  ASSERT_TRUE(main.BG1.Visible());

  clickOn(about, about.Option3);
  ASSERT_TRUE(waitUntil("option 3 selected", [&] { return about.Option3.Value(); }));
  EXPECT_TRUE(main.BG3.Visible());
  EXPECT_FALSE(main.BG1.Visible());
  EXPECT_NE(drawn(main, 100, 200, 150, 150), before);

  windowOf(about).present();
  ASSERT_TRUE(waitUntil("the keyboard focus on the About window", [&] { return windowOf(about).has_toplevel_focus(); }));
  tapKey(XK_Escape);
  ASSERT_TRUE(waitUntil("the About window closed", [&] { return !windows.aboutWindow.exists(); }));
  EXPECT_TRUE(main.BG3.Visible());
  EXPECT_TRUE(desktop.calls.empty());
}

}  // namespace
}  // namespace velmora::about
