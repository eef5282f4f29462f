// Mouse input through the canvas and the widgets, driven by real X input (XTest): the release goes
// to the pressed control wherever the pointer is and even after it was hidden; a click needs press
// and release on the control; a disabled control gets nothing. Real: X server, GTK, peers, forms
// runtime. Made up: the test form and its solid-colour pictures.

#include <gtkmm/label.h>

#include "GtkFormTest.h"
#include "platform/gtk/Canvas.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/PictureBox.h"

namespace velmora::testing {
namespace {

using namespace forms;

// Mouse events only; the moves in between depend on how the X server reports the pointer's way.
std::vector<std::string> withoutMoves(const EventLog& log) {
  std::vector<std::string> out;
  for (const auto& e : log.events)
    if (e.rfind("move", 0) != 0) out.push_back(e);
  return out;
}

class PointerTest : public GtkFormTest {
 protected:
  PointerTest()
      : back(form->add<PictureBox>("Back")),
        button(form->add<PictureBox>("Button")),
        pressed(form->add<PictureBox>("Pressed")),
        push(form->add<CommandButton>("Push")) {
    back.Move(0, 0, 4500, 3000);
    back.setPicture("000080-300x200");
    button.Move(300, 300, 375, 375);  // 20, 20, 25 x 25 px
    button.setPicture("ff0000-25x25");
    pressed.Move(315, 315, 375, 375);  // one pixel lower and to the right
    pressed.setPicture("0000ff-25x25");
    pressed.setVisible(false);
    push.Move(1500, 1500, 1200, 450);  // 100, 100, 80 x 30 px
    push.setCaption("&Push");
    backLog.watch(back);
    buttonLog.watch(button);
    push.onClick = [this] { ++pushClicks; };
  }

  // Presses and releases a mouse button, the release at (rx, ry), and waits for the release.
  void pressAndRelease(int button, int px, int py, int rx, int ry) {
    pointerTo(px, py);
    pressButton(button);
    pointerTo(rx, ry);
    releaseButton(button);
    gdk_display_sync(gdk_display_get_default());
    settle();
  }

  PictureBox& back;
  PictureBox& button;
  PictureBox& pressed;
  CommandButton& push;
  EventLog backLog, buttonLog;
  int pushClicks = 0;
};

TEST_F(PointerTest, ReleaseGoesToThePressedControlAndClickNeedsBothOnIt) {
  struct Case {
    const char* what;
    int button;
    int releaseX, releaseY;
    std::vector<std::string> events;
  } cases[] = {
      {"left on and off again", 1, 30, 30, {"down L 150 150", "up L 150 150", "click"}},
      {"left, released 600 px left of the window", 1, -600, 30, {"down L 150 150", "up L -9300 150"}},
      {"left, released below the window", 1, 30, 500, {"down L 150 150", "up L 150 7200"}},
      {"right on and off again", 3, 30, 30, {"down R 150 150", "up R 150 150"}},
      {"middle, released elsewhere in the window", 2, 200, 150, {"down M 150 150", "up M 2700 1950"}},
  };
  showForm(700, 100, 300, 200);
  for (const auto& c : cases) {
    buttonLog.events.clear();
    pressAndRelease(c.button, 30, 30, c.releaseX, c.releaseY);
    ASSERT_TRUE(waitUntil([&] { return buttonLog.count("up") == 1; }, c.what));
    settle();
    EXPECT_EQ(withoutMoves(buttonLog), c.events) << c.what;
  }
  EXPECT_TRUE(backLog.events.empty());
}

TEST_F(PointerTest, TheControlHiddenByItsOwnPressStillGetsTheRelease) {
  // The picture-button pattern: the press swaps in the pressed image, the release swaps back.
  button.onMouseDown = [this](const MouseEvent& e) {
    buttonLog.events.push_back("down");
    (void)e;
    button.setVisible(false);
    pressed.setVisible(true);
  };
  button.onMouseUp = [this](const MouseEvent&) {
    buttonLog.events.push_back("up");
    button.setVisible(true);
    pressed.setVisible(false);
  };
  showForm(700, 100, 300, 200);
  ASSERT_TRUE(waitForPixel(21, 21, 0xFF0000));

  pointerTo(30, 30);
  pressButton(1);
  ASSERT_TRUE(waitUntil([&] { return buttonLog.count("down") == 1; }, "the press"));
  // While the button is held only the pressed image shows, one pixel lower and to the right.
  ASSERT_TRUE(waitForPixel(21, 21, 0x0000FF));
  EXPECT_EQ(pixel(20, 20), 0x000080u);

  pointerTo(-600, 30);
  releaseButton(1);
  ASSERT_TRUE(waitUntil([&] { return buttonLog.count("up") == 1; }, "the release"));
  EXPECT_EQ(withoutMoves(buttonLog), (std::vector<std::string>{"down", "up"}));
  ASSERT_TRUE(waitForPixel(20, 20, 0xFF0000));
  EXPECT_TRUE(backLog.events.empty());
}

TEST_F(PointerTest, ADisabledControlGetsNothing) {
  button.setEnabled(false);
  push.setEnabled(false);
  showForm(700, 100, 300, 200);
  pressAndRelease(1, 30, 30, 30, 30);
  pressAndRelease(1, 140, 115, 140, 115);
  // A later press on an enabled control shows that the earlier input has all been handled.
  pressAndRelease(1, 5, 5, 5, 5);
  ASSERT_TRUE(waitUntil([&] { return backLog.count("click") == 1; }, "the click on the background"));
  EXPECT_TRUE(buttonLog.events.empty());
  EXPECT_EQ(pushClicks, 0);
}

TEST_F(PointerTest, APushButtonClicksOncePerPressAndRelease) {
  showForm(700, 100, 300, 200);
  pressAndRelease(1, 140, 115, 140, 115);
  ASSERT_TRUE(waitUntil([&] { return pushClicks == 1; }, "the push button's click"));
  // Released off the button: no click.
  pressAndRelease(1, 140, 115, 250, 180);
  pressAndRelease(1, 5, 5, 5, 5);
  ASSERT_TRUE(waitUntil([&] { return backLog.count("click") == 1; }, "the click on the background"));
  EXPECT_EQ(pushClicks, 1);
  // The push button took the focus, as a click gives it.
  EXPECT_EQ(form->ActiveControl(), &push);
}

// The text of the tooltip GTK shows now, or "" when none shows.
std::string shownTooltip() {
  for (Gtk::Window* w : Gtk::Window::list_toplevels()) {
    if (!w->get_visible() || w->get_type_hint() != Gdk::WINDOW_TYPE_HINT_TOOLTIP) continue;
    std::string text;
    std::function<void(Gtk::Widget&)> find = [&](Gtk::Widget& widget) {
      if (auto* label = dynamic_cast<Gtk::Label*>(&widget)) text += label->get_text();
      if (auto* container = dynamic_cast<Gtk::Container*>(&widget))
        for (Gtk::Widget* child : container->get_children()) find(*child);
    };
    find(*w);
    return text;
  }
  return "";
}

TEST_F(PointerTest, TooltipsComeFromTheWindowlessControlUnderThePointer) {
  button.setToolTipText("zur\xc3\xbc" "ck");
  back.setToolTipText("Hintergrund");
  showForm(700, 100, 300, 200);
  Gtk::Widget& canvas = peer().canvas();

  pointerTo(30, 30);
  settle();
  gtk_widget_trigger_tooltip_query(canvas.gobj());
  EXPECT_TRUE(waitUntil([] { return shownTooltip() == "zur\xc3\xbc" "ck"; }, "the button's tooltip"));

  pointerTo(200, 30);
  settle();
  gtk_widget_trigger_tooltip_query(canvas.gobj());
  EXPECT_TRUE(waitUntil([] { return shownTooltip() == "Hintergrund"; }, "the background's tooltip"));

  // A disabled control shows none, and the one below it doesn't speak for it either.
  button.setEnabled(false);
  pointerTo(31, 31);
  settle();
  gtk_widget_trigger_tooltip_query(canvas.gobj());
  EXPECT_TRUE(waitUntil([] { return shownTooltip().empty(); }, "no tooltip over the disabled button"));
}

TEST_F(PointerTest, DoubleClicksArriveAsTwoClicks) {
  showForm(700, 100, 300, 200);
  pointerTo(30, 30);
  pressButton(1);
  releaseButton(1);
  pressButton(1);
  releaseButton(1);
  ASSERT_TRUE(waitUntil([&] { return buttonLog.count("up") == 2; }, "two releases"));
  settle();
  EXPECT_EQ(withoutMoves(buttonLog),
            (std::vector<std::string>{"down L 150 150", "up L 150 150", "click", "down L 150 150", "up L 150 150", "click"}));
}

}  // namespace
}  // namespace velmora::testing
