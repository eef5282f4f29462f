#pragma once

// The fixture of the GTK peer tests. Real: GTK on the X server of the test run, the GLib loop, the
// peers, X input injected through the XTest extension (the X server's own pointer and keyboard, so
// grabs and focus behave as with a user). Made up: small test forms, and pictures of solid colours
// named "rrggbb-WxH" instead of the program's artwork. Colours are compared exactly, so the X
// server needs a 24-bit screen (scripts/test starts one; locally: xvfb-run -a -s "-screen 0 1280x1024x24").

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/forms/Application.h"
#include "platform/forms/Control.h"
#include "platform/forms/Form.h"
#include "platform/gtk/FormWindow.h"
#include "platform/gtk/GlibEventLoop.h"
#include "platform/gtk/GtkToolkit.h"

namespace velmora::testing {

// A form that tests fill with controls and whose events they count.
class TestForm : public forms::Form {
 public:
  explicit TestForm(forms::Application& app, std::string name = "TestForm");
  ~TestForm() override;

  template <class T>
  T& add(std::string name, forms::Control* container = nullptr) {
    auto control = std::make_unique<T>(*this, std::move(name), container);
    T& ref = *control;
    controls_.push_back(std::move(control));
    return ref;
  }

  void Form_Resize() override { ++resizes; }
  void closeBoxPressed() override {
    ++closeBoxPresses;
    if (unloadOnClose) Unload();
  }

  int resizes = 0;
  int closeBoxPresses = 0;
  bool unloadOnClose = false;

 private:
  std::vector<std::unique_ptr<forms::Control>> controls_;
};

// What a control's mouse events were, in order: "down L 15 30", "up R -600 2", "move 1 2", "click".
struct EventLog {
  std::vector<std::string> events;
  void watch(forms::Control& c);
  int count(const std::string& prefix) const;
};

class GtkFormTest : public ::testing::Test {
 public:
  // A picture of one colour: "ff0000-40x30" is 40 by 30 red pixels.
  static Glib::RefPtr<Gdk::Pixbuf> testPicture(const std::string& name);
  // How many pictures testPicture has made so far.
  static inline int picturesMade = 0;

 protected:
  GtkFormTest();
  ~GtkFormTest() override;

  // Loads and shows the form with its client area at (x, y) on the screen, w by h pixels, and
  // waits until it is on the screen and drawn.
  void showForm(int x, int y, int w, int h);
  gtk::FormWindow& peer() const;
  Gtk::Widget& widgetOf(const forms::Control& c) const;
  // Where a widget lies in the client area, in pixels.
  Gdk::Rectangle allocationOf(const forms::Control& c) const;

  // Runs the loop until done() holds; false (and a test failure) when a generous watchdog expires.
  bool waitUntil(const std::function<bool()>& done, const std::string& what);
  // Lets everything that is pending run.
  void settle();
  // Redraws the whole window and waits until the frame has been painted.
  void waitForFrame();

  // 0xRRGGBB of a client pixel as the X server shows it.
  std::uint32_t pixel(int x, int y) const;
  bool waitForPixel(int x, int y, std::uint32_t rgb);

  // Real input through the X server, at client coordinates (which may lie outside the window).
  void pointerTo(int x, int y);
  void pressButton(int button);
  void releaseButton(int button);
  void tapKey(unsigned long keysym);
  void typeText(const std::string& ascii);
  // Gives the form's window the keyboard and waits until GTK knows it.
  void focusWindow();

  static bool windowManagerRunning();
  // The X screen's size in pixels, as the X server states it.
  static std::pair<int, int> xScreenSize();

  // The size in pixels a widget's font is drawn at on this screen.
  static double pixelSizeOf(const Pango::FontDescription& font);

  // Warnings and criticals that GTK, GDK and GObject logged during the test: each is a fault.
  std::vector<std::string> complaints;
  std::vector<std::pair<std::string, unsigned>> logHandlers_;

  gtk::GlibEventLoop loop;
  gtk::GtkToolkit toolkit{testPicture};
  forms::Application app{loop, &toolkit};
  std::unique_ptr<TestForm> form;
};

}  // namespace velmora::testing
