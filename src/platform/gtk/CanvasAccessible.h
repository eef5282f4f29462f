#pragma once

#include <glib-object.h>

namespace velmora::gtk {

// The accessibility object of a form's canvas: a filler, which screen readers pass over, whose
// children are the accessibility objects of the controls the canvas draws (ControlAccessible).
class CanvasAccessible {
 public:
  // The GType of the canvas's accessibles, a kind of GTK's widget accessible.
  static GType type();
};

}  // namespace velmora::gtk
