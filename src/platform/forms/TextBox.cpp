/*
 * Keeps a text box's text and its selection in characters, raises Change through the application's
 * handler runner, and fetches suggestions from an optional source. The program's setters report to
 * the peer with changed(); the peer's user* calls do not. A shared counter numbers each question,
 * and only the answer to the latest one is kept.
 */
#include "platform/forms/TextBox.h"

#include <algorithm>

#include "platform/forms/Application.h"
#include "platform/forms/Form.h"

namespace velmora::forms {

namespace {
// Characters, not bytes, of a UTF-8 text.
int countChars(const std::string& s) {
  int n = 0;
  // A byte not of the form 10xxxxxx starts a character: "né" is three bytes and counts as 2.
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}
}  // namespace

TextBox::TextBox(Form& form, std::string name, Control* container)
    : Control(form, std::move(name), ControlKind::TextBox, container) {
  setBackColor(colors::kWindow);
}

int TextBox::length() const { return countChars(text_); }

void TextBox::setText(std::string text) {
  if (text == text_) return;
  text_ = std::move(text);
  // The new text may be shorter: a caret at 8 in a text cut to 5 characters moves to 5.
  selStart_ = std::min(selStart_, length());
  selLength_ = 0;
  // Nothing is offered for a text the program set; an answer still on its way is for another.
  ++*suggestionsAsked_;
  changed(Property::Text);
  raiseChange();
}

void TextBox::userEdited(std::string text) {
  if (text == text_) return;
  text_ = std::move(text);
  raiseChange();
}

void TextBox::setSelStart(int start) {
  selStart_ = std::clamp(start, 0, length());
  selLength_ = 0;
  changed(Property::Selection);
}

void TextBox::setSelLength(int len) {
  // At most the characters after the start: with length 5, start 3 and 10 asked for, the result is
  // 2.
  selLength_ = std::clamp(len, 0, length() - selStart_);
  changed(Property::Selection);
}

void TextBox::userSelected(int start, int len) {
  selStart_ = std::clamp(start, 0, length());
  selLength_ = std::clamp(len, 0, length() - selStart_);
}

void TextBox::setSuggestionSource(SuggestionSource source) {
  suggestionSource_ = std::move(source);
  changed(Property::Style);
}

void TextBox::askSuggestions(const std::string& typed) {
  if (!suggestionSource_) return;
  const std::uint64_t asked = ++*suggestionsAsked_;
  std::weak_ptr<std::uint64_t> lastAsked = suggestionsAsked_;
  auto offer = [this, asked, lastAsked](std::vector<Suggestion> suggestions) {
    const auto last = lastAsked.lock();
    // Dropped when the box is gone, which frees the counter, or when a later question or setText
    // has moved the counter past this number.
    if (!last || *last != asked) return;
    suggestions_ = std::move(suggestions);
    changed(Property::Suggestions);
  };
  form().app().runHandler(handlerName("Suggestions"), [&] { suggestionSource_(typed, std::move(offer)); });
}

void TextBox::userChoseSuggestion(std::string text) {
  userEdited(std::move(text));
  // The caret goes after the chosen text even when that text matched and userEdited returned
  // early.
  selStart_ = length();
  selLength_ = 0;
  if (onSuggestionChosen) form().app().runHandler(handlerName("SuggestionChosen"), [&] { onSuggestionChosen(); });
}

void TextBox::raiseChange() {
  if (onChange) form().app().runHandler(handlerName("Change"), [&] { onChange(); });
}

}  // namespace velmora::forms
