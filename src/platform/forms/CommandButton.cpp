/*
 * Turns a user's push into Click, unless disabled or hidden.
 */
#include "platform/forms/CommandButton.h"

namespace velmora::forms {

void CommandButton::userPushed() {
  if (!Enabled() || !shownOnScreen()) return;
  raiseClick();
}

}  // namespace velmora::forms
