// Where windows lie among the X server's top-level windows and which one has the keyboard: a form
// shown again while it is shown comes to the front, and a form placed by its client area opens
// with the client area at its Left and Top. Real: GTK, the peers and the X server's stacking order
// (XQueryTree) and input focus. Made up: two small test forms.

#include "GtkFormTest.h"

// Last: Xlib's macros (None, True, ...) would clash with names in the headers above.
#include <X11/Xlib.h>
#include <gdk/gdkx.h>

namespace velmora::testing {
namespace {

using namespace forms;

Display* xdisplay() { return gdk_x11_display_get_xdisplay(gdk_display_get_default()); }

// The child of the root window that holds a form's window: the window itself, or the frame a window
// manager put around it.
::Window topLevelOf(Gtk::Window& window) {
  ::Window w = gdk_x11_window_get_xid(window.get_window()->gobj());
  for (;;) {
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(xdisplay(), w, &root, &parent, &children, &count)) return 0;
    if (children) XFree(children);
    if (parent == root) return w;
    w = parent;
  }
}

// Where a top-level window lies among the root's children, bottom first; -1 when it is not there.
int stackingPlace(::Window topLevel) {
  ::Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  Display* d = xdisplay();
  if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count)) return -1;
  int place = -1;
  for (unsigned i = 0; i < count; ++i)
    if (children[i] == topLevel) place = static_cast<int>(i);
  if (children) XFree(children);
  return place;
}

bool holdsInputFocus(Gtk::Window& window) {
  ::Window focus = 0;
  int revert = 0;
  XGetInputFocus(xdisplay(), &focus, &revert);
  const ::Window own = gdk_x11_window_get_xid(window.get_window()->gobj());
  for (::Window w = focus; w != 0;) {
    if (w == own) return true;
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(xdisplay(), w, &root, &parent, &children, &count)) return false;
    if (children) XFree(children);
    if (w == root) return false;
    w = parent;
  }
  return false;
}

class StackingTest : public GtkFormTest {
 protected:
  gtk::FormWindow& peerOf(Form& f) { return *static_cast<gtk::FormWindow*>(f.peer()); }

  // Shows the second form over the first and waits until the X server has it on top.
  void showSecondOverFirst() {
    showForm(60, 60, 200, 150);
    second.setClientSize(200 * kTwipsPerPixel, 150 * kTwipsPerPixel);
    second.setLeft(120 * kTwipsPerPixel);
    second.setTop(100 * kTwipsPerPixel);
    second.Show();
    ASSERT_TRUE(waitUntil([&] { return peerOf(second).window().get_mapped() && above(second, *form); },
                          "the second form on top of the first"));
  }
  // Whether one form's window lies above the other's in the X server's stacking order.
  bool above(Form& upper, Form& lower) {
    const int u = stackingPlace(topLevelOf(peerOf(upper).window()));
    const int l = stackingPlace(topLevelOf(peerOf(lower).window()));
    return u >= 0 && l >= 0 && u > l;
  }

  TestForm second{app, "Second"};
};

TEST_F(StackingTest, AShownFormShownAgainComesToTheFrontWithTheFocus) {
  showSecondOverFirst();
  form->Show();  // already shown: only brings it forward
  EXPECT_TRUE(waitUntil([&] { return above(*form, second); }, "the first form above the second"));
  EXPECT_TRUE(waitUntil([&] { return holdsInputFocus(peer().window()); }, "the keyboard focus on the first form"));
  EXPECT_TRUE(form->Visible());
  EXPECT_EQ(form->resizes, 1) << "showing it again is no new first showing";
}

TEST_F(StackingTest, AFormPlacedByItsClientAreaOpensWithTheClientAreaAtLeftAndTop) {
  form->setBorderStyle(BorderStyle::FixedDialog);
  form->setPlacedByClientArea(true);
  showForm(156, 129, 384, 237);  // waits for the client area's origin at 156, 129
  EXPECT_EQ(peer().window().get_gravity(), Gdk::GRAVITY_STATIC);
  // Left and Top name the outer corner again once the frame is known.
  const FrameExtents& frame = form->frameExtents();
  EXPECT_EQ(form->Left() + frame.left, 156 * kTwipsPerPixel);
  EXPECT_EQ(form->Top() + frame.top, 129 * kTwipsPerPixel);
  // A later move keeps the client area where Left and Top put it, frame or none.
  form->setLeft(form->Left() + 300);
  EXPECT_TRUE(waitUntil(
      [&] {
        int x = 0, y = 0;
        peer().window().get_window()->get_origin(x, y);
        return x == 176 && y == 129;
      },
      "the client area moved by 20 pixels"));
}

}  // namespace
}  // namespace velmora::testing
