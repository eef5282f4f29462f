#include "mainwindow/FindBox.h"

namespace velmora::mainwindow {

using namespace forms;

FindBox::FindBox(Form& window, html::HtmlView& view, std::vector<Control*> covered)
    : findLabel(window, "findLabel"),
      findText(window, "findText"),
      findResult(window, "findResult"),
      window_(window),
      view_(view),
      covered_(std::move(covered)) {
  // The readout's look for the label and the result, the address box's for the text.
  const Font readout{.name = "Terminal", .size = 6.0f, .bold = true, .charset = 255};
  findLabel.Move(4935, 120, 1260, 195);
  findLabel.setCaption(kLabel);
  findResult.Move(4935, 315, 1260, 200);
  for (Label* label : {&findLabel, &findResult}) {
    label->setBackColor(colors::kBlack);
    label->setForeColor(colors::kGreen);
    label->setFont(readout);
  }
  findText.Move(6195, 120, 1800, 315);
  findText.setBackColor(colors::kBlack);
  findText.setForeColor(colors::kSilver);
  findText.setFont(Font{.name = "Comic Sans MS", .size = 8.25f});

  findText.setAccessibleLabel(findLabel);
  // The count is told as it changes.
  findResult.setAccessibleRole(AccessibleRole::StatusLine);
  for (Control* c : {static_cast<Control*>(&findLabel), static_cast<Control*>(&findText), static_cast<Control*>(&findResult)})
    c->setVisible(false);

  findText.onChange = [this] {
    selectOnAnswer_ = false;
    findResult.setCaption("");
    view_.Find(findText.Text());
  };
  view_.onFindResult = [this](const html::FindResult& result) { showResult(result); };
  view_.onFindEnded = [this] { setOpen(false); };
}

std::string FindBox::resultText(const html::FindResult& result) {
  if (result.matches == 0) return kNotFound;
  return std::to_string(result.current) + " von " + std::to_string(result.matches);
}

void FindBox::open() {
  const bool reopened = !isOpen();
  setOpen(true);
  findText.SetFocus();
  selectText();
  if (reopened && !findText.Text().empty()) {
    findResult.setCaption("");
    selectOnAnswer_ = true;
    view_.Find(findText.Text());
  }
}

void FindBox::selectText() {
  findText.setSelStart(0);
  findText.setSelLength(findText.length());
}

void FindBox::next() { view_.FindNext(); }
void FindBox::previous() { view_.FindPrevious(); }

void FindBox::close() {
  selectOnAnswer_ = false;
  view_.EndFind();
  setOpen(false);
  if (view_.Visible()) view_.SetFocus();
}

void FindBox::setOpen(bool open) {
  for (Control* c : covered_) c->setVisible(!open);
  findLabel.setVisible(open);
  findText.setVisible(open);
  findResult.setVisible(open);
  if (!open) findResult.setCaption("");
}

void FindBox::showResult(const html::FindResult& result) {
  if (!isOpen()) return;
  findResult.setCaption(resultText(result));
  // The match the search selected in the page took the desktop's primary selection, and with it
  // the text box's selection; the text is selected again so that typing replaces it.
  if (selectOnAnswer_ && window_.ActiveControl() == &findText) selectText();
  selectOnAnswer_ = false;
}

}  // namespace velmora::mainwindow
