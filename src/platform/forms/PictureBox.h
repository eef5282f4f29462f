#pragma once

#include "platform/forms/Control.h"

namespace velmora::forms {

// A picture from the program's compiled-in pictures, named by its resource name ("bg1", "zurueck").
class PictureBox : public Control {
 public:
  PictureBox(Form& form, std::string name, Control* container = nullptr)
      : Control(form, std::move(name), ControlKind::PictureBox, container) {}

  const std::string& Picture() const { return picture_; }
  void setPicture(std::string resource) { picture_ = std::move(resource); changed(Property::Picture); }
  forms::BorderStyle BorderStyle() const { return border_; }
  void setBorderStyle(forms::BorderStyle b) { border_ = b; changed(Property::Style); }

 private:
  std::string picture_;
  forms::BorderStyle border_ = BorderStyle::None;
};

}  // namespace velmora::forms
