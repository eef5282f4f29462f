/*
 * A text control holding a caption, an alignment and transparent and bordered flags; each setter
 * stores its value and reports it through changed with the property group the peer must redraw.
 */
#pragma once

#include "platform/forms/Control.h"

namespace velmora::forms {

class Label : public Control {
 public:
  Label(Form& form, std::string name, Control* container = nullptr)
      : Control(form, std::move(name), ControlKind::Label, container) {}

  const std::string& Caption() const { return caption_; }
  void setCaption(std::string c) { caption_ = std::move(c); changed(Property::Caption); }
  Alignment alignment() const { return alignment_; }
  // Alignment, transparency and border all report as Property::Style, so a peer syncing Style
  // rereads all three.
  void setAlignment(Alignment a) { alignment_ = a; changed(Property::Style); }
  bool transparent() const { return transparent_; }
  void setTransparent(bool t) { transparent_ = t; changed(Property::Style); }
  bool bordered() const { return bordered_; }
  void setBordered(bool b) { bordered_ = b; changed(Property::Style); }

 private:
  std::string caption_;
  Alignment alignment_ = Alignment::Left;
  bool transparent_ = false;
  bool bordered_ = false;
};

}  // namespace velmora::forms
