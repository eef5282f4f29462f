/*
 * A straight line between two end points, with its own colour and a width in pixels;
 * Form::controlAt skips lines, so one never takes mouse input.
 */
#pragma once

#include "platform/forms/Control.h"

namespace velmora::forms {

class Line : public Control {
 public:
  Line(Form& form, std::string name, Control* container = nullptr)
      : Control(form, std::move(name), ControlKind::Line, container) {}

  Twips X1() const { return x1_; }
  Twips Y1() const { return y1_; }
  Twips X2() const { return x2_; }
  Twips Y2() const { return y2_; }
  // All four ends change together and report one Geometry change, so the peer never draws a
  // half-moved line.
  void setEnds(Twips x1, Twips y1, Twips x2, Twips y2) {
    x1_ = x1; y1_ = y1; x2_ = x2; y2_ = y2;
    changed(Property::Geometry);
  }
  Color BorderColor() const { return color_; }
  void setBorderColor(Color c) { color_ = c; changed(Property::Colors); }
  int BorderWidth() const { return width_; }  // pixels
  void setBorderWidth(int w) { width_ = w; changed(Property::Style); }

 private:
  Twips x1_ = 0, y1_ = 0, x2_ = 0, y2_ = 0;
  Color color_ = colors::kWindowText;
  int width_ = 1;
};

}  // namespace velmora::forms
