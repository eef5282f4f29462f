#pragma once

#include "platform/forms/Control.h"

namespace velmora::forms {

// One of a group of choices; the group is every option button in the same container.
class OptionButton : public Control {
 public:
  OptionButton(Form& form, std::string name, Control* container = nullptr)
      : Control(form, std::move(name), ControlKind::OptionButton, container) {}

  const std::string& Caption() const { return caption_; }
  void setCaption(std::string c) { caption_ = std::move(c); changed(Property::Caption); }
  bool Value() const { return value_; }
  // Selecting deselects the rest of the group and raises Click; selecting a selected one does not.
  void setValue(bool v);

  // From the peer: the user chose this option.
  void userSelected();

 private:
  std::string caption_;
  bool value_ = false;
};

}  // namespace velmora::forms
