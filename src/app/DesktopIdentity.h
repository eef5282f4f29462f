#pragma once

namespace velmora::app {

// Gives the program the name under which the desktop knows it: the id of its desktop entry becomes
// the program name (the Wayland application id) and the class of its windows, so that the desktop
// entry's StartupWMClass matches every window and the windows are grouped under the entry's icon.
// Call once after the toolkit has started and before the first window is shown.
void setDesktopIdentity();

}  // namespace velmora::app
