/*
 * Uses the control's own native GTK widget as this peer's widget; a control without one leaves the
 * peer with no widget.
 */
#include "platform/gtk/ForeignPeer.h"

#include <gtk/gtk.h>

namespace velmora::gtk {

ForeignPeer::ForeignPeer(FormWindow& window, forms::ForeignControl& control) : WidgetPeer(window, control) {
  auto* native = static_cast<GtkWidget*>(control.nativeWidget());
  if (!native) return;
  setForeignWidget(*Glib::wrap(native));
  showState();
}

}  // namespace velmora::gtk
