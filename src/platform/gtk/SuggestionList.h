#pragma once

#include <gtkmm/entry.h>
#include <gtkmm/entrycompletion.h>
#include <gtkmm/liststore.h>

#include <string>
#include <vector>

#include "platform/forms/TextBox.h"

namespace velmora::gtk {

class FormWindow;

// The list below a one-line text box that offers the box's suggestions as the user types (GTK's
// entry completion), in the box's font: each suggestion's text, and beside it what it is. Choosing
// one puts its text into the box as the user's and tells the runtime; Enter in the box while the
// list has the keyboard reaches the form as any Enter does.
class SuggestionList {
 public:
  SuggestionList(FormWindow& window, Gtk::Entry& entry, forms::TextBox& box);
  ~SuggestionList();
  SuggestionList(const SuggestionList&) = delete;
  SuggestionList& operator=(const SuggestionList&) = delete;

  // The user changed the text: the list asks for what fits it, and offers it once it arrives.
  void userTyped(const std::string& text);
  // The box's suggestions for the text typed last have arrived.
  void arrived();
  // The program set the text: nothing is offered for it.
  void withdraw();
  void showFont();

 private:
  struct Columns : Gtk::TreeModelColumnRecord {
    Columns() {
      add(text);
      add(description);
    }
    Gtk::TreeModelColumn<Glib::ustring> text;
    Gtk::TreeModelColumn<Glib::ustring> description;
  };

  bool chosen(const Gtk::TreeModel::iterator& row);
  void entered();

  FormWindow& window_;
  Gtk::Entry& entry_;
  forms::TextBox& box_;
  Columns columns_;
  Glib::RefPtr<Gtk::ListStore> rows_;
  Glib::RefPtr<Gtk::EntryCompletion> completion_;
  Gtk::CellRendererText textCell_;
  Gtk::CellRendererText descriptionCell_;
  std::vector<sigc::connection> connections_;
  // The text of a chosen suggestion is going into the box: it is not typed, and offers nothing.
  bool choosing_ = false;
  // The list waits for the answer to what the user typed; Enter, a choice or the program's text
  // end the wait, and an answer that comes after that is not shown.
  bool awaiting_ = false;
  // The list tells GTK's completion that its rows are new; that is no typing of the user's.
  bool refreshing_ = false;
};

}  // namespace velmora::gtk
