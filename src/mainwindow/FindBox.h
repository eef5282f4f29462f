#pragma once

#include <string>
#include <vector>

#include "platform/forms/Form.h"
#include "platform/forms/Label.h"
#include "platform/forms/TextBox.h"
#include "platform/html/HtmlView.h"

namespace velmora::mainwindow {

// Find in page: a small box over the statistics readout, in the frame's own look, with its label,
// the text searched for and how many matches there are. Typing searches as the user types; the
// readout is hidden while the box is open and shows again, where it was, when it closes. A new page
// closes it.
class FindBox {
 public:
  // The box's controls go onto the window above its others; `covered` are the controls it lies over.
  FindBox(forms::Form& window, html::HtmlView& view, std::vector<forms::Control*> covered);

  static constexpr const char* kLabel = "Suchen:";
  static constexpr const char* kNotFound = "nicht gefunden";
  // "2 von 3"
  static std::string resultText(const html::FindResult& result);

  forms::Label findLabel;
  forms::TextBox findText;
  forms::Label findResult;

  bool isOpen() const { return findText.Visible(); }
  // Opens the box, or goes back into it, with its text selected; a text already there is searched
  // again from the top of the page.
  void open();
  void next();
  void previous();
  // Closes the box and gives the keyboard to the page, whose selection is the match last found.
  void close();

 private:
  void setOpen(bool open);
  void selectText();
  void showResult(const html::FindResult& result);

  forms::Form& window_;
  html::HtmlView& view_;
  std::vector<forms::Control*> covered_;
  // Set when the box opened again over a text and searched it anew, until that search answers.
  bool selectOnAnswer_ = false;
};

}  // namespace velmora::mainwindow
