#pragma once

namespace velmora::html {

// Call once, before GTK and WebKit start. Finds the accessibility bus as WebKit will (the variable
// AT_SPI_BUS_ADDRESS, else the answer of org.a11y.Bus on the session bus). When its socket file no
// longer exists (its launcher went away with the folder it was started in), WebKit would bind that
// file's folder into the pages' sandbox and abort the program at the first page: the program and
// its pages then run without accessibility, and the log says so once.
void leaveOutAGoneAccessibilityBus();

}  // namespace velmora::html
