#pragma once

namespace velmora::app {

// The program's name on the desktop is the id of its desktop entry: it is the program name (the
// Wayland application id, and the instance part of every window's class on X11) and the class of
// its windows, so that the entry's StartupWMClass matches every window and the desktop groups them
// under the entry's icon. GTK's start sets the class anew from the program name (with a capital
// first letter), so the two are set on either side of it.

// Before the toolkit starts: it opens the display with a hidden leader window named after it.
void setProgramName();
// After the toolkit has started and before the first window is shown.
void setWindowClass();

}  // namespace velmora::app
