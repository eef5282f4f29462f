/*
 * Gives GLib the desktop entry's id as the program name, and GDK the same id as the window class.
 */
#include "app/DesktopIdentity.h"

#include <gdk/gdk.h>
#include <glib.h>

namespace velmora::app {

void setProgramName() {
  g_set_prgname(VELMORA_APP_ID);
  g_set_application_name("Velmora");
}

void setWindowClass() { gdk_set_program_class(VELMORA_APP_ID); }

}  // namespace velmora::app
