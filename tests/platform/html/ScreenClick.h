#pragma once

namespace velmora::testing {

// Moves the X server's own pointer to a point on the screen and clicks the first button there,
// through the XTest extension: the program sees it as a user's click.
void clickScreenAt(int x, int y);

}  // namespace velmora::testing
