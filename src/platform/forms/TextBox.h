#pragma once

#include <functional>

#include "platform/forms/Control.h"

namespace velmora::forms {

class TextBox : public Control {
 public:
  TextBox(Form& form, std::string name, Control* container = nullptr);

  const std::string& Text() const { return text_; }
  // Sets the text and raises Change when it differs.
  void setText(std::string text);
  bool multiLine() const { return multiLine_; }
  void setMultiLine(bool m) { multiLine_ = m; changed(Property::Style); }
  bool verticalScrollBar() const { return vScroll_; }
  void setVerticalScrollBar(bool v) { vScroll_ = v; changed(Property::Style); }

  // Selection in characters (not bytes) of the text.
  int SelStart() const { return selStart_; }
  int SelLength() const { return selLength_; }
  void setSelStart(int start);
  void setSelLength(int length);
  int length() const;  // in characters

  std::function<void()> onChange;

  // From the peer: the user edited the text or moved the selection.
  void userEdited(std::string text);
  void userSelected(int start, int length);

 private:
  void raiseChange();
  std::string text_;
  bool multiLine_ = false;
  bool vScroll_ = false;
  int selStart_ = 0;
  int selLength_ = 0;
};

}  // namespace velmora::forms
