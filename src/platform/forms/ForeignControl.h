#pragma once

#include "platform/forms/Control.h"

namespace velmora::forms {

// A control whose on-screen part is a widget made elsewhere (the HTML view). The toolkit places
// that widget like any other control and shows or hides it with the control.
class ForeignControl : public Control {
 public:
  ForeignControl(Form& form, std::string name, Control* container = nullptr)
      : Control(form, std::move(name), ControlKind::Foreign, container) {}

  // A foreign widget (a page in the HTML view) has its own meaning for Enter, Esc, Tab and the rest.
  bool handlesOwnKeys() const override { return true; }

  // The toolkit's widget (a GtkWidget* for the GTK toolkit), or null when there is none, as in tests.
  virtual void* nativeWidget() { return nullptr; }
};

}  // namespace velmora::forms
