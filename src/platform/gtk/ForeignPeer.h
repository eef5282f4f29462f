#pragma once

#include "platform/forms/ForeignControl.h"
#include "platform/gtk/WidgetPeer.h"

namespace velmora::gtk {

// A control whose widget is made elsewhere (the HTML view): placed, shown and enabled like any
// other widget control. Its owner keeps the widget; this peer only holds it while it is placed.
class ForeignPeer : public WidgetPeer {
 public:
  ForeignPeer(FormWindow& window, forms::ForeignControl& control);
};

}  // namespace velmora::gtk
