#pragma once

#include <gtkmm/cssprovider.h>
#include <gtkmm/entry.h>
#include <gtkmm/gesturemultipress.h>
#include <gtkmm/listbox.h>
#include <gtkmm/window.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/forms/TextBox.h"

namespace velmora::gtk {

class FormWindow;

// The list below a one-line text box that offers the box's suggestions as the user types: a popup
// window of its own, one row per suggestion (its text, and beside it what it is), in the box's font
// and colours, so that it reads the same whatever the window draws behind the box. Down and Up move
// through the rows, Enter or a click chooses one, Esc closes the list; every other key still goes to
// the box while the keyboard is with the list. Choosing a row puts its text into the box as the
// user's and tells the runtime. On the accessibility bus the list is a list box whose rows are list
// items named by what they say.
class SuggestionList {
 public:
  SuggestionList(FormWindow& window, Gtk::Entry& entry, forms::TextBox& box);
  ~SuggestionList();
  SuggestionList(const SuggestionList&) = delete;
  SuggestionList& operator=(const SuggestionList&) = delete;

  // The user changed the text: the list asks for what fits it, and offers it once it arrives.
  void userTyped(const std::string& text);
  // The box's suggestions for the text asked for last have arrived.
  void arrived();
  // Shows these suggestions below the box, the best first (at most kMaxRows); none closes the list.
  // They are shown only while the box is in use, since an answer may come after the user moved on.
  void offer(const std::vector<forms::TextBox::Suggestion>& suggestions);
  // The program set the text, or the box is no longer in use: the list closes.
  void withdraw();
  // The box's font or colours changed.
  void showFont();

  bool shown() const;
  // The rows as they are shown.
  Gtk::ListBox& rows() const { return *list_; }

  // What a list shows at most: the best of the suggestions, without a scroll bar.
  static constexpr std::size_t kMaxRows = 8;

 private:
  bool keyPressed(GdkEventKey* event);
  bool boxKeyPressed(GdkEventKey* event);
  Gtk::ListBoxRow& addRow();
  void select(int index);
  int selectedIndex() const;
  void choose(int index);
  void place();
  bool inUse() const;
  void closeUnlessInUse();
  void pressedInWindow(double x, double y);
  Gtk::Widget& styled(Gtk::Widget& widget);

  FormWindow& window_;
  Gtk::Entry& entry_;
  forms::TextBox& box_;
  Glib::RefPtr<Gtk::CssProvider> css_;
  std::unique_ptr<Gtk::Window> popup_;
  Gtk::ListBox* list_ = nullptr;
  // The text of each row, in the order shown.
  std::vector<std::string> texts_;
  Glib::RefPtr<Gtk::GestureMultiPress> windowPresses_;
  std::vector<sigc::connection> connections_;
  sigc::connection closeCheck_;
  sigc::connection pendingChoice_;
  // The text of a chosen suggestion is going into the box: it is not typed, and offers nothing.
  bool choosing_ = false;
  // The list waits for the answer to what the user typed; Enter, a choice, Esc or the program's text
  // end the wait, and an answer that comes after that is not shown.
  bool awaiting_ = false;
};

}  // namespace velmora::gtk
