#include "platform/gtk/ServerTime.h"

// Apart from the other peers: X11's headers define names (None, Status) that collide with theirs.
#include <gdk/gdkx.h>

namespace velmora::gtk {

guint32 serverTime(GdkWindow* window) {
  if (!window || !GDK_IS_X11_WINDOW(window)) return GDK_CURRENT_TIME;
  return gdk_x11_get_server_time(window);
}

}  // namespace velmora::gtk
