/*
 * Holds a progress bar's range and value as floats, 0 to 100 at 0 by default, stored as given
 * without clamping; each setter tells the peer through changed() with Range or Value.
 */
#pragma once

#include "platform/forms/Control.h"

namespace velmora::forms {

class ProgressBar : public Control {
 public:
  ProgressBar(Form& form, std::string name, Control* container = nullptr)
      : Control(form, std::move(name), ControlKind::ProgressBar, container) {}

  float Min() const { return min_; }
  float Max() const { return max_; }
  float Value() const { return value_; }
  void setMin(float v) { min_ = v; changed(Property::Range); }
  void setMax(float v) { max_ = v; changed(Property::Range); }
  void setValue(float v) { value_ = v; changed(Property::Value); }

 private:
  float min_ = 0, max_ = 100, value_ = 0;
};

}  // namespace velmora::forms
