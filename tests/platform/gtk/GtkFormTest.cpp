/*
 * Support for the GTK form tests. The fixture builds a TestForm, records GTK, GDK, GLib and Pango
 * warnings as test failures, shows the form at a set screen position, then reads pixels back from
 * the X server and drives the pointer and keys through X. Every wait iterates the default GLib
 * main context until a predicate holds or 25 seconds pass. settle() syncs with the display and
 * drains pending events, and the destructor relies on it so the form's windows are gone before the
 * next test draws.
 */
#include "GtkFormTest.h"

#include <glibmm/main.h>

#include <cstdio>

#include "platform/gtk/ClientArea.h"
#include "support/XInput.h"

// Last: Xlib's macros (None, True, ...) would clash with names in the headers above.
#include <X11/Xlib.h>
#include <gdk/gdkx.h>

namespace velmora::testing {

using namespace forms;

TestForm::TestForm(Application& app, std::string name) : Form(app, std::move(name)) {}

// The controls must go while the form is still whole; tearing down first lets their peers go.
TestForm::~TestForm() {
  tearDown();
  controls_.clear();
}

namespace {

const char* buttonName(MouseButton b) {
  switch (b) {
    case MouseButton::Left:
      return "L";
    case MouseButton::Right:
      return "R";
    case MouseButton::Middle:
      return "M";
  }
  return "?";
}

// Coordinates use %g, so whole numbers print bare, as in "down L 12 34". Longer text is cut to the
// 96-byte buffer.
std::string describe(const char* what, const MouseEvent& e, bool withButton) {
  char text[96];
  if (withButton)
    std::snprintf(text, sizeof text, "%s %s %g %g", what, buttonName(e.button), e.x, e.y);
  else
    std::snprintf(text, sizeof text, "%s %g %g", what, e.x, e.y);
  return text;
}

Display* xdisplay() { return gdk_x11_display_get_xdisplay(gdk_display_get_default()); }

}  // namespace

void EventLog::watch(Control& c) {
  c.onMouseDown = [this](const MouseEvent& e) { events.push_back(describe("down", e, true)); };
  c.onMouseUp = [this](const MouseEvent& e) { events.push_back(describe("up", e, true)); };
  c.onMouseMove = [this](const MouseEvent& e) { events.push_back(describe("move", e, false)); };
  c.onClick = [this] { events.push_back("click"); };
}

// rfind at position 0 is a prefix test, so "move" counts "move 3 4".
int EventLog::count(const std::string& prefix) const {
  int n = 0;
  for (const auto& e : events)
    if (e.rfind(prefix, 0) == 0) ++n;
  return n;
}

GtkFormTest::GtkFormTest() : form(std::make_unique<TestForm>(app)) {
  // The handler gets this fixture as user data, so each one is kept in logHandlers_ and removed in
  // the destructor before the fixture goes.
  for (const char* domain : {"Gtk", "Gdk", "GLib-GObject", "GLib", "Pango"}) {
    const unsigned id = g_log_set_handler(
        domain, GLogLevelFlags(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_CRITICAL),
        [](const gchar* domain, GLogLevelFlags, const gchar* message, gpointer self) {
          static_cast<GtkFormTest*>(self)->complaints.push_back(std::string(domain) + ": " + message);
        },
        this);
    logHandlers_.emplace_back(domain, id);
  }
}

GtkFormTest::~GtkFormTest() {
  form.reset();
  // The windows of the form go from the loop; they must be gone before the next test draws.
  settle();
  for (const auto& [domain, id] : logHandlers_) g_log_remove_handler(domain.c_str(), id);
  // Messages are reported only after the handlers are removed, so a failure cannot add to
  // complaints while it is being read.
  for (const auto& c : complaints) ADD_FAILURE() << c;
}

// Points become pixels at the screen's resolution, or 96 dpi when it reports none: 8.25 pt at 96
// dpi gives 8.25 × 96 / 72 = 11 pixels.
double GtkFormTest::pixelSizeOf(const Pango::FontDescription& font) {
  const double size = static_cast<double>(font.get_size()) / PANGO_SCALE;
  if (font.get_size_is_absolute()) return size;
  const double resolution = gdk_screen_get_resolution(gdk_screen_get_default());
  return size * (resolution > 0 ? resolution : 96.0) / 72.0;
}

// Names read as RRGGBB-WxH, so "ff0000-40x40" gives a 40 by 40 red picture. Any other name returns
// an empty pointer, which callers treat as a missing picture.
Glib::RefPtr<Gdk::Pixbuf> GtkFormTest::testPicture(const std::string& name) {
  unsigned rgb = 0;
  int w = 0, h = 0;
  if (std::sscanf(name.c_str(), "%6x-%dx%d", &rgb, &w, &h) != 3 || w <= 0 || h <= 0) return {};
  auto picture = Gdk::Pixbuf::create(Gdk::COLORSPACE_RGB, false, 8, w, h);
  // fill takes RGBA, so 0xff0000 becomes 0xff0000ff, which is opaque red.
  picture->fill(rgb << 8 | 0xFF);
  ++picturesMade;
  return picture;
}

void GtkFormTest::showForm(int x, int y, int w, int h) {
  // Only the client size is set, so the window's outer frame does not count towards w and h.
  form->setClientSize(w * kTwipsPerPixel, h * kTwipsPerPixel);
  form->setLeft(x * kTwipsPerPixel);
  form->setTop(y * kTwipsPerPixel);
  form->Show();
  // The window manager may map the window elsewhere first, so the wait holds until the origin is
  // exactly x,y and the width is w.
  ASSERT_TRUE(waitUntil(
      [&] {
        Gtk::Window& window = peer().window();
        int ox = 0, oy = 0;
        if (!window.get_mapped() || !window.get_window()) return false;
        window.get_window()->get_origin(ox, oy);
        return ox == x && oy == y && window.get_window()->get_width() == w;
      },
      "the form's window on the screen"));
  waitForFrame();
}

void GtkFormTest::waitForFrame() {
  Gtk::Window& window = peer().window();
  GdkFrameClock* clock = gdk_window_get_frame_clock(window.get_window()->gobj());
  bool painted = false;
  // The handler writes to a local, so it is disconnected before the function returns.
  const gulong id = g_signal_connect_swapped(clock, "after-paint", G_CALLBACK(+[](bool* done) { *done = true; }), &painted);
  window.queue_draw();
  waitUntil([&] { return painted; }, "a painted frame");
  g_signal_handler_disconnect(clock, id);
  settle();
}

gtk::FormWindow& GtkFormTest::peer() const {
  auto* p = dynamic_cast<gtk::FormWindow*>(form->peer());
  if (!p) throw std::logic_error("the form has no GTK peer");
  return *p;
}

Gtk::Widget& GtkFormTest::widgetOf(const Control& c) const {
  Gtk::Widget* w = peer().widgetOf(c);
  if (!w) throw std::logic_error("no widget for " + c.name());
  return *w;
}

Gdk::Rectangle GtkFormTest::allocationOf(const Control& c) const {
  Gtk::Widget& w = widgetOf(c);
  const Gtk::Allocation a = w.get_allocation();
  const Gtk::Allocation area = peer().clientArea().get_allocation();
  return Gdk::Rectangle(a.get_x() - area.get_x(), a.get_y() - area.get_y(), a.get_width(), a.get_height());
}

bool GtkFormTest::waitUntil(const std::function<bool()>& done, const std::string& what) {
  bool expired = false;
  // Both timeouts capture locals by reference, so both are disconnected before returning.
  auto watchdog = Glib::signal_timeout().connect(
      [&] {
        expired = true;
        return false;
      },
      25000);
  // Some awaited things (pixels on the X server) announce themselves by no event of this process;
  // a light tick makes the loop look again.
  auto tick = Glib::signal_timeout().connect([] { return true; }, 10);
  while (!done() && !expired) g_main_context_iteration(nullptr, TRUE);
  watchdog.disconnect();
  tick.disconnect();
  if (expired) ADD_FAILURE() << "gave up waiting for " << what;
  return !expired;
}

void GtkFormTest::settle() {
  // The sync makes the X server finish every request sent so far, so its events are queued before
  // the non-blocking drain.
  gdk_display_sync(gdk_display_get_default());
  while (g_main_context_pending(nullptr)) g_main_context_iteration(nullptr, FALSE);
}

std::uint32_t GtkFormTest::pixel(int x, int y) const {
  auto gw = peer().window().get_window();
  GdkPixbuf* shot = gdk_pixbuf_get_from_window(gw->gobj(), x, y, 1, 1);
  // 0xFFFFFFFF matches no 0xRRGGBB value, so a failed read keeps a pixel wait waiting.
  if (!shot) return 0xFFFFFFFF;
  const guchar* p = gdk_pixbuf_get_pixels(shot);
  const std::uint32_t rgb = static_cast<std::uint32_t>(p[0]) << 16 | p[1] << 8 | p[2];
  g_object_unref(shot);
  return rgb;
}

bool GtkFormTest::waitForPixel(int x, int y, std::uint32_t rgb) {
  char what[64];
  std::snprintf(what, sizeof what, "pixel %d,%d to be %06x", x, y, rgb);
  const bool ok = waitUntil([&] { return pixel(x, y) == rgb; }, what);
  // The pixel is read again to show what it was at the time of failure.
  if (!ok) ADD_FAILURE() << "it is " << std::hex << pixel(x, y);
  return ok;
}

void GtkFormTest::pointerTo(int x, int y) {
  int ox = 0, oy = 0;
  // Positions are relative to the window, so the window's screen origin is added for X.
  peer().window().get_window()->get_origin(ox, oy);
  xPointerTo(ox + x, oy + y);
}

void GtkFormTest::pressButton(int button) { xPressButton(button); }
void GtkFormTest::releaseButton(int button) { xReleaseButton(button); }
void GtkFormTest::tapKey(unsigned long keysym) { xTapKey(keysym); }
void GtkFormTest::typeText(const std::string& ascii) { xTypeText(ascii); }

void GtkFormTest::focusWindow() {
  Gtk::Window& window = peer().window();
  window.present();
  waitUntil([&] { return window.has_toplevel_focus(); }, "the keyboard focus on the form");
}

}  // namespace velmora::testing

namespace velmora::testing {

bool GtkFormTest::windowManagerRunning() {
  // GDK returns "unknown" when it finds no window manager name.
  return std::string(gdk_x11_screen_get_window_manager_name(gdk_screen_get_default())) != "unknown";
}

std::pair<int, int> GtkFormTest::xScreenSize() {
  Display* d = xdisplay();
  return {DisplayWidth(d, DefaultScreen(d)), DisplayHeight(d, DefaultScreen(d))};
}

}  // namespace velmora::testing
