#pragma once

// Real input through the X server's XTest extension: the X server's own keyboard and pointer, so
// that focus, grabs and key routing behave as they do for a user.

#include <initializer_list>
#include <string>

namespace velmora::testing {

// Presses the key with the given modifier keys (XK_Control_L, XK_Alt_L, XK_Shift_L) held down.
void xTapKey(unsigned long keysym, std::initializer_list<unsigned long> modifiers = {});
// Types printable ASCII text, holding Shift where the keyboard needs it.
void xTypeText(const std::string& ascii);
// Moves the pointer to a point on the screen, and clicks with a mouse button.
void xPointerTo(int rootX, int rootY);
void xPressButton(int button);
void xReleaseButton(int button);
// Clicks the middle of a realised widget (a GtkWidget*) with a mouse button.
void xClickMiddleOf(void* widget, int button = 1);

}  // namespace velmora::testing
