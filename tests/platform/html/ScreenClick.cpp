#include "platform/html/ScreenClick.h"

#include <X11/extensions/XTest.h>
#include <gdk/gdkx.h>

namespace velmora::testing {

void clickScreenAt(int x, int y) {
  Display* display = gdk_x11_display_get_xdisplay(gdk_display_get_default());
  XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
  XTestFakeButtonEvent(display, 1, True, CurrentTime);
  XTestFakeButtonEvent(display, 1, False, CurrentTime);
  XFlush(display);
}

}  // namespace velmora::testing
