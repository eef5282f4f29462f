#pragma once

#include <gtkmm/entry.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/textview.h>

#include <memory>

#include "platform/forms/TextBox.h"
#include "platform/gtk/SuggestionList.h"
#include "platform/gtk/WidgetPeer.h"

namespace velmora::gtk {

// A text box: a one-line entry, or a word-wrapping text view in a scrolled window for a multi-line
// box. Text and selection set by the runtime go into the widget without coming back as the user's;
// the user's edits and selections go to the runtime at once.
class TextBoxPeer : public WidgetPeer {
 public:
  TextBoxPeer(FormWindow& window, forms::TextBox& box);
  ~TextBoxPeer() override;

  Gtk::Entry* entry() const { return entry_; }
  Gtk::TextView* textView() const { return view_; }
  // The list of suggestions while the box offers any.
  SuggestionList* suggestions() const { return suggestions_.get(); }

 protected:
  void syncOwn(forms::Property what) override;
  std::string css() const override;

 private:
  void build();
  void showScrollBar();
  void showText();
  void showSelection();
  std::string widgetText() const;
  void userChangedText();
  void userMovedSelection();
  void offerSuggestions();

  forms::TextBox& box_;
  bool multiLine_ = false;
  Gtk::Entry* entry_ = nullptr;
  Gtk::ScrolledWindow* scroller_ = nullptr;
  Gtk::TextView* view_ = nullptr;
  // The runtime's state is being put into the widget: the widget's signals are not the user's.
  bool showing_ = false;
  // Inside the widget's report of a user edit, where the widget must not be changed under it.
  bool reporting_ = false;
  bool userAction_ = false;
  sigc::connection pendingText_;
  // The list of what a one-line box offers as the user types, while the box offers anything.
  std::unique_ptr<SuggestionList> suggestions_;
};

}  // namespace velmora::gtk
