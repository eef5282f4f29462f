#include "platform/gtk/SuggestionList.h"

#include <gtk/gtk.h>

#include "platform/gtk/Fonts.h"
#include "platform/gtk/FormWindow.h"

namespace velmora::gtk {

namespace {

// What a list shows at most: the best of the suggestions, without a scroll bar.
constexpr std::size_t kMaxRows = 8;

int shiftStateNow() {
  GdkModifierType state{};
  if (!gtk_get_current_event_state(&state)) return forms::shift::kNone;
  return ((state & GDK_SHIFT_MASK) ? forms::shift::kShift : 0) | ((state & GDK_CONTROL_MASK) ? forms::shift::kCtrl : 0) |
         ((state & GDK_MOD1_MASK) ? forms::shift::kAlt : 0);
}

}  // namespace

SuggestionList::SuggestionList(FormWindow& window, Gtk::Entry& entry, forms::TextBox& box)
    : window_(window),
      entry_(entry),
      box_(box),
      rows_(Gtk::ListStore::create(columns_)),
      completion_(Gtk::EntryCompletion::create()) {
  completion_->set_model(rows_);
  // The rows are the matches already: the list filters nothing itself.
  completion_->set_match_func([](const Glib::ustring&, const Gtk::TreeModel::const_iterator&) { return true; });
  completion_->set_minimum_key_length(1);
  completion_->set_popup_completion(true);
  completion_->set_inline_completion(false);
  completion_->set_inline_selection(false);
  completion_->set_popup_set_width(true);
  completion_->set_popup_single_match(true);
  completion_->pack_start(textCell_, true);
  completion_->add_attribute(textCell_.property_text(), columns_.text);
  completion_->pack_start(descriptionCell_, true);
  completion_->add_attribute(descriptionCell_.property_text(), columns_.description);
  textCell_.property_ellipsize() = Pango::ELLIPSIZE_END;
  descriptionCell_.property_ellipsize() = Pango::ELLIPSIZE_END;
  descriptionCell_.property_foreground() = "#707070";
  showFont();
  connections_.push_back(completion_->signal_match_selected().connect(sigc::mem_fun(*this, &SuggestionList::chosen), false));
  connections_.push_back(entry_.signal_activate().connect(sigc::mem_fun(*this, &SuggestionList::entered)));
  entry_.set_completion(completion_);
}

SuggestionList::~SuggestionList() {
  for (sigc::connection& c : connections_) c.disconnect();
  gtk_entry_set_completion(entry_.gobj(), nullptr);
}

void SuggestionList::userTyped(const std::string& text) {
  if (refreshing_) return;
  if (choosing_) {
    withdraw();
    return;
  }
  // The rows of the last answer stay until the next one comes, so the list does not flicker.
  awaiting_ = true;
  box_.askSuggestions(text);
}

void SuggestionList::arrived() {
  if (!awaiting_) return;
  awaiting_ = false;
  rows_->clear();
  for (const forms::TextBox::Suggestion& s : box_.suggestions()) {
    if (rows_->children().size() == kMaxRows) break;
    Gtk::TreeModel::Row row = *rows_->append();
    row[columns_.text] = s.text;
    row[columns_.description] = s.description;
  }
  // GTK's completion decides to show, resize or hide its list a moment after the box's text
  // changes; the same signal has it decide again over the new rows.
  refreshing_ = true;
  g_signal_emit_by_name(entry_.gobj(), "changed");
  refreshing_ = false;
}

void SuggestionList::withdraw() {
  awaiting_ = false;
  rows_->clear();
  completion_->complete();
}

void SuggestionList::showFont() {
  const Pango::FontDescription font = Fonts::description(box_.Font());
  textCell_.property_font_desc() = font;
  descriptionCell_.property_font_desc() = font;
}

bool SuggestionList::chosen(const Gtk::TreeModel::iterator& row) {
  const Glib::ustring text = (*row)[columns_.text];
  awaiting_ = false;
  choosing_ = true;
  entry_.set_text(text);
  entry_.set_position(-1);
  choosing_ = false;
  box_.userChoseSuggestion(text);
  return true;  // the text is in already
}

// GTK gives a key to the box itself, past the window, while the list has the keyboard.
void SuggestionList::entered() {
  awaiting_ = false;
  window_.form().keyPressed(forms::Key::Enter, shiftStateNow());
}

}  // namespace velmora::gtk
