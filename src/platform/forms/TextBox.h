#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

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

  // What a box offers below itself as the user types (the address box its remembered pages): for
  // the typed text, the texts to choose from, each with a line that says what it is. The source
  // answers later, on the loop, through `offer`, or not at all.
  struct Suggestion {
    std::string text;
    std::string description;
    bool operator==(const Suggestion&) const = default;
  };
  using SuggestionOffer = std::function<void(std::vector<Suggestion>)>;
  using SuggestionSource = std::function<void(const std::string& typed, SuggestionOffer offer)>;
  bool offersSuggestions() const { return static_cast<bool>(suggestionSource_); }
  void setSuggestionSource(SuggestionSource source);
  // Raised after the user chose a suggestion; the box holds its text by then.
  std::function<void()> onSuggestionChosen;
  // The suggestions for the text typed last, once they have arrived (the peer hears of them as a
  // change of Property::Suggestions); an answer for an earlier text is dropped.
  const std::vector<Suggestion>& suggestions() const { return suggestions_; }

  // From the peer: the user edited the text or moved the selection.
  void userEdited(std::string text);
  void userSelected(int start, int length);
  // From the peer: the user typed this text, so the suggestions for it are asked for; and the
  // suggestion the user chose.
  void askSuggestions(const std::string& typed);
  void userChoseSuggestion(std::string text);

 private:
  void raiseChange();
  std::string text_;
  bool multiLine_ = false;
  bool vScroll_ = false;
  int selStart_ = 0;
  int selLength_ = 0;
  SuggestionSource suggestionSource_;
  std::vector<Suggestion> suggestions_;
  // Counts the questions asked; an answer carries its question's number. Shared with the answers,
  // which may come after the box is gone.
  std::shared_ptr<std::uint64_t> suggestionsAsked_ = std::make_shared<std::uint64_t>(0);
};

}  // namespace velmora::forms
