#pragma once

#include "platform/forms/Control.h"

namespace velmora::forms {

// A push button. The form's default button is clicked by Enter, its cancel button by Esc.
class CommandButton : public Control {
 public:
  CommandButton(Form& form, std::string name, Control* container = nullptr)
      : Control(form, std::move(name), ControlKind::CommandButton, container) {}

  const std::string& Caption() const { return caption_; }
  void setCaption(std::string c) { caption_ = std::move(c); changed(Property::Caption); }
  bool isDefault() const { return default_; }
  void setDefault(bool d) { default_ = d; changed(Property::Style); }
  bool isCancel() const { return cancel_; }
  void setCancel(bool c) { cancel_ = c; changed(Property::Style); }
  // Graphical style: the face shows BackColor.
  bool graphical() const { return graphical_; }
  void setGraphical(bool g) { graphical_ = g; changed(Property::Style); }

  // From the peer: the user pushed the button (mouse or keyboard). Ignored while disabled or hidden.
  void userPushed();

 private:
  std::string caption_;
  bool default_ = false;
  bool cancel_ = false;
  bool graphical_ = false;
};

}  // namespace velmora::forms
