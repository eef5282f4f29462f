/*
 * Keeps at most one option selected per container: selecting clears every other option button with
 * the same container, then raises Click.
 */
#include "platform/forms/OptionButton.h"

#include "platform/forms/Form.h"

namespace velmora::forms {

void OptionButton::setValue(bool v) {
  if (v == value_) return;
  // Clearing touches no other button and raises no Click.
  if (!v) {
    value_ = false;
    changed(Property::Value);
    return;
  }
  for (Control* c : form().controls()) {
    if (c == this || c->kind() != ControlKind::OptionButton || c->container() != container()) continue;
    auto* other = static_cast<OptionButton*>(c);
    if (other->value_) {
      other->value_ = false;
      other->changed(Property::Value);
    }
  }
  value_ = true;
  changed(Property::Value);
  raiseClick();
}

void OptionButton::userSelected() {
  if (!Enabled() || !shownOnScreen()) return;
  setValue(true);
}

}  // namespace velmora::forms
