#pragma once

#include "platform/forms/Control.h"

namespace velmora::forms {

// A container with an optional caption along its top edge.
class Frame : public Control {
 public:
  Frame(Form& form, std::string name, Control* container = nullptr)
      : Control(form, std::move(name), ControlKind::Frame, container) {}

  const std::string& Caption() const { return caption_; }
  void setCaption(std::string c) { caption_ = std::move(c); changed(Property::Caption); }

 private:
  std::string caption_;
};

}  // namespace velmora::forms
