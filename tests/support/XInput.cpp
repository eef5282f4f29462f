/*
 * Sends keyboard and pointer input through the XTest extension on the X display behind GDK's
 * default display, so the server delivers it as it would a user's. Each key event is a keysym
 * turned into the keycode that produces it. xTapKey presses the modifiers in order, taps the key,
 * then releases the modifiers in reverse order. xTypeText builds on xTapKey and adds Shift where a
 * character sits on its key's second level. xClickMiddleOf turns a widget's allocation into root
 * coordinates, moves the pointer there and clicks.
 */
#include "support/XInput.h"

#include <gdk/gdk.h>
#include <gtk/gtk.h>

// Last: Xlib's macros (None, True, ...) would clash with names in the headers above.
#include <X11/Xlib.h>
#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <gdk/gdkx.h>

namespace velmora::testing {

namespace {

Display* xdisplay() { return gdk_x11_display_get_xdisplay(gdk_display_get_default()); }

void key(unsigned long keysym, bool down) {
  XTestFakeKeyEvent(xdisplay(), XKeysymToKeycode(xdisplay(), keysym), down ? True : False, CurrentTime);
}

}  // namespace

void xTapKey(unsigned long keysym, std::initializer_list<unsigned long> modifiers) {
  for (unsigned long m : modifiers) key(m, true);
  key(keysym, true);
  key(keysym, false);
  // Releasing in reverse order unwinds the modifiers as a user would.
  for (auto it = std::rbegin(modifiers); it != std::rend(modifiers); ++it) key(*it, false);
  // XTest requests are buffered by Xlib, so flushing sends them before the caller waits for their
  // effects.
  XFlush(xdisplay());
}

void xTypeText(const std::string& ascii) {
  for (char c : ascii) {
    // Printable ASCII keysyms share the character's code, so 'A' is keysym 0x41.
    const auto keysym = static_cast<unsigned char>(c);
    // A character on the second level of its key (":" or "A" on most layouts) needs Shift.
    const KeyCode code = XKeysymToKeycode(xdisplay(), keysym);
    // For 'A', the keycode's level 0 gives 'a' (0x61) and level 1 gives 'A', so Shift is held; for
    // 'a', level 0 already matches.
    const bool shifted = XkbKeycodeToKeysym(xdisplay(), code, 0, 0) != keysym &&
                         XkbKeycodeToKeysym(xdisplay(), code, 0, 1) == keysym;
    if (shifted)
      xTapKey(keysym, {XK_Shift_L});
    else
      xTapKey(keysym);
  }
}

void xPointerTo(int rootX, int rootY) {
  // Screen -1 tells XTest to use the screen the pointer is on.
  XTestFakeMotionEvent(xdisplay(), -1, rootX, rootY, CurrentTime);
  XFlush(xdisplay());
}

void xPressButton(int button) {
  XTestFakeButtonEvent(xdisplay(), static_cast<unsigned>(button), True, CurrentTime);
  XFlush(xdisplay());
}

void xReleaseButton(int button) {
  XTestFakeButtonEvent(xdisplay(), static_cast<unsigned>(button), False, CurrentTime);
  XFlush(xdisplay());
}

void xClickMiddleOf(void* widget, int button) {
  auto* w = static_cast<GtkWidget*>(widget);
  int x = 0, y = 0;
  gdk_window_get_origin(gtk_widget_get_window(w), &x, &y);
  GtkAllocation box;
  gtk_widget_get_allocation(w, &box);
  // With window origin (100, 200) and allocation x=10, y=20, width 80, height 30, the click lands
  // at (150, 235).
  xPointerTo(x + box.x + box.width / 2, y + box.y + box.height / 2);
  xPressButton(button);
  xReleaseButton(button);
}

}  // namespace velmora::testing
