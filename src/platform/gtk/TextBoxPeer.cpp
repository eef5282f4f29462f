/*
 * Mirrors a runtime text box into a GTK widget and reports the user's edits back. build makes
 * either a one-line entry or a word-wrapping text view inside a scrolled window, connects its
 * change and cursor signals, then pushes the runtime's state in; syncOwn handles later property
 * changes. The showing_ flag marks writes that come from the runtime, so the signals they fire are
 * ignored. The reporting_ flag marks a user report in progress, and runtime text set during it
 * waits for an idle callback. Multi-line text and offsets pass through LineBreaks in both
 * directions.
 */
#include "platform/gtk/TextBoxPeer.h"

#include <glibmm/main.h>

#include "platform/gtk/LineBreaks.h"

namespace velmora::gtk {

using namespace forms;

TextBoxPeer::TextBoxPeer(FormWindow& window, TextBox& box) : WidgetPeer(window, box), box_(box) { build(); }

// The idle callback captures this, and the list refers to the entry, so both end here, before the
// base destructor removes the widget.
TextBoxPeer::~TextBoxPeer() {
  pendingText_.disconnect();
  suggestions_.reset();
}

void TextBoxPeer::build() {
  // Also runs when the box switches between one line and several: the pending text and the list
  // both refer to the widget that setWidget is about to replace.
  pendingText_.disconnect();
  suggestions_.reset();
  multiLine_ = box_.multiLine();
  entry_ = nullptr;
  scroller_ = nullptr;
  view_ = nullptr;
  if (!multiLine_) {
    auto entry = std::make_unique<Gtk::Entry>();
    entry_ = entry.get();
    entry_->set_has_frame(true);
    // Zero width chars, with css() zeroing the minimum sizes, lets the entry shrink to the
    // control's own rectangle.
    entry_->set_width_chars(0);
    Gtk::Widget& inner = *entry_;
    setWidget(std::move(entry), inner);
    keep(entry_->signal_changed().connect([this] { userChangedText(); }));
    keep(entry_->property_cursor_position().signal_changed().connect([this] { userMovedSelection(); }));
    keep(entry_->property_selection_bound().signal_changed().connect([this] { userMovedSelection(); }));
  } else {
    auto scroller = std::make_unique<Gtk::ScrolledWindow>();
    scroller_ = scroller.get();
    view_ = Gtk::manage(new Gtk::TextView);
    view_->set_wrap_mode(Gtk::WRAP_WORD_CHAR);
    view_->set_accepts_tab(false);
    scroller_->add(*view_);
    scroller_->set_shadow_type(Gtk::SHADOW_IN);
    scroller_->set_overlay_scrolling(false);
    scroller_->set_min_content_height(0);
    scroller_->set_min_content_width(0);
    view_->show();
    Gtk::Widget& inner = *view_;
    setWidget(std::move(scroller), inner);
    auto buffer = view_->get_buffer();
    // Typing over a selection is a deletion and an insertion; the user's action reports once.
    keep(buffer->signal_begin_user_action().connect([this] { userAction_ = true; }));
    keep(buffer->signal_end_user_action().connect([this] {
      userAction_ = false;
      userChangedText();
    }));
    // Outside a user action, each change reports; inside one, only the end signal reports.
    keep(buffer->signal_changed().connect([this] {
      if (!userAction_) userChangedText();
    }));
    keep(buffer->signal_mark_set().connect([this](const Gtk::TextBuffer::iterator&, const Glib::RefPtr<Gtk::TextBuffer::Mark>& mark) {
      // Only the caret and the selection's other end matter; other marks moving are ignored.
      if (mark->get_name() == "insert" || mark->get_name() == "selection_bound") userMovedSelection();
    }));
    keep(buffer->property_cursor_position().signal_changed().connect([this] { userMovedSelection(); }));
  }
  // showState comes last, once setWidget has installed the widget.
  offerSuggestions();
  showScrollBar();
  showText();
  showState();
}

void TextBoxPeer::offerSuggestions() {
  // Only a one-line entry gets a list; an existing list is kept, not rebuilt, so a style change
  // leaves an open list alone.
  if (!entry_ || !box_.offersSuggestions())
    suggestions_.reset();
  else if (!suggestions_)
    suggestions_ = std::make_unique<SuggestionList>(window_, *entry_, box_);
}

void TextBoxPeer::syncOwn(Property what) {
  switch (what) {
    case Property::Text:
    case Property::Selection:
      // Changing the widget while it reports the user's edit would pull the text out from under
      // GTK's own handlers; the runtime's answer goes in right after.
      if (reporting_) {
        // Several runtime updates during one report share one idle callback, which shows the text
        // and then the selection.
        if (!pendingText_.connected())
          pendingText_ = Glib::signal_idle().connect([this] {
            showText();
            // Returning false makes the idle callback run once.
            return false;
          });
      } else if (what == Property::Text) {
        showText();
      } else {
        showSelection();
      }
      break;
    case Property::Style:
      // Switching between one line and several needs a different widget, so the peer is rebuilt;
      // build also sets the scroll bar and suggestions.
      if (box_.multiLine() != multiLine_) {
        build();
      } else {
        showScrollBar();
        offerSuggestions();
      }
      break;
    case Property::Font:
      if (suggestions_) suggestions_->showFont();
      break;
    case Property::Suggestions:
      if (suggestions_) suggestions_->arrived();
      break;
    default:
      break;
  }
}

void TextBoxPeer::showScrollBar() {
  if (!scroller_) return;
  // EXTERNAL: no scroll bar, and the view still scrolls to the caret instead of growing.
  scroller_->set_policy(Gtk::POLICY_NEVER, box_.verticalScrollBar() ? Gtk::POLICY_ALWAYS : Gtk::POLICY_EXTERNAL);
}

std::string TextBoxPeer::widgetText() const {
  if (entry_) return entry_->get_text();
  if (view_) return view_->get_buffer()->get_text(true);
  return {};
}

void TextBoxPeer::showText() {
  pendingText_.disconnect();
  showing_ = true;
  if (entry_) {
    // The program setting the text closes any open list.
    if (suggestions_) suggestions_->withdraw();
    // Setting only a different text avoids a needless change signal and keeps the caret where it
    // is.
    if (entry_->get_text() != box_.Text()) entry_->set_text(box_.Text());
  } else if (view_) {
    // The buffer holds the widget's line-break form, so the comparison is made in that form.
    const std::string text = LineBreaks::toWidget(box_.Text());
    if (view_->get_buffer()->get_text(true) != text) view_->get_buffer()->set_text(text);
  }
  showing_ = false;
  showSelection();
}

void TextBoxPeer::showSelection() {
  showing_ = true;
  // For example, SelStart 3 and SelLength 2 select offsets 3 to 5.
  const int start = box_.SelStart(), end = box_.SelStart() + box_.SelLength();
  if (entry_) {
    entry_->select_region(start, end);
  } else if (view_) {
    auto buffer = view_->get_buffer();
    const std::string& text = box_.Text();
    // select_range puts the caret at its first iterator, so the caret lands at the end and the
    // bound at the start, as select_region does for the entry.
    buffer->select_range(buffer->get_iter_at_offset(LineBreaks::toWidgetOffset(text, end)),
                         buffer->get_iter_at_offset(LineBreaks::toWidgetOffset(text, start)));
  }
  showing_ = false;
}

void TextBoxPeer::userChangedText() {
  // Changes made by showText or showSelection are the runtime's own and are not reported back.
  if (showing_) return;
  const std::string shown = widgetText();
  reporting_ = true;
  // reporting_ covers the runtime's handling, so syncOwn defers any text it sets meanwhile.
  box_.userEdited(view_ ? LineBreaks::fromWidget(shown) : shown);
  reporting_ = false;
  if (suggestions_) suggestions_->userTyped(shown);
  // An edit moves the caret, so the selection is reported after every edit.
  userMovedSelection();
}

void TextBoxPeer::userMovedSelection() {
  // During a user action the marks move between the deletion and the insertion; the action's end
  // reports the final selection.
  if (showing_ || userAction_) return;
  int start = 0, end = 0;
  if (entry_) {
    // With no selection, both ends are the caret.
    if (!entry_->get_selection_bounds(start, end)) start = end = entry_->get_position();
  } else if (view_) {
    auto buffer = view_->get_buffer();
    Gtk::TextBuffer::iterator a, b;
    buffer->get_selection_bounds(a, b);
    start = LineBreaks::fromWidgetOffset(box_.Text(), a.get_offset());
    end = LineBreaks::fromWidgetOffset(box_.Text(), b.get_offset());
  } else {
    return;
  }
  // A reversed pair is put in order, so the length is never negative: ends 5 and 2 give start 2,
  // length 3.
  if (end < start) std::swap(start, end);
  box_.userSelected(start, end - start);
}

std::string TextBoxPeer::css() const {
  const std::string look = backgroundDeclaration() + colorDeclaration();
  // A one-line entry drops the theme's padding, rounding and shadow so it fits small rectangles;
  // the view takes the font, and its inner text node takes the colours.
  if (!multiLine_)
    return "entry { min-height: 0; min-width: 0; padding: 0 2px; transition: none; border-radius: 0; box-shadow: none; " + look +
           fontDeclaration() + "}";
  return "textview { transition: none; " + fontDeclaration() + "} textview text { " + look + "}";
}

}  // namespace velmora::gtk
