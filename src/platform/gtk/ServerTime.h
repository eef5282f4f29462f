#pragma once

#include <gdk/gdk.h>

namespace velmora::gtk {

// The display server's time now, for a request that no event of the program carries (X11 only;
// GDK_CURRENT_TIME elsewhere and for a window not yet realized).
guint32 serverTime(GdkWindow* window);

}  // namespace velmora::gtk
