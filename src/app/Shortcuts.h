#pragma once

#include "platform/forms/Types.h"

namespace velmora::mainwindow {
class Velmora;
}

namespace velmora::app {

// The usual browser shortcuts of the main window, one table of keys. A shortcut of a picture button
// pushes that button through the forms runtime (press, release and click, as with the mouse), so
// the button's own handlers run and a disabled button's shortcut does nothing. The main window sees
// the keys before its controls do, so they work with the focus on the page or in the address box.
class Shortcuts {
 public:
  // Makes the table the main window's key preview.
  static void attach(mainwindow::Velmora& window);
  // Runs the shortcuts of the key, if it has any, until one takes it; returns whether one did.
  static bool run(mainwindow::Velmora& window, forms::Key key, int shiftState);
};

}  // namespace velmora::app
