#include "platform/gtk/SuggestionList.h"

#include <algorithm>

#include <atk/atk.h>
#include <gtk/gtk.h>

#include <glibmm/main.h>
#include <gdkmm/monitor.h>
#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include "platform/gtk/Colors.h"
#include "platform/gtk/Fonts.h"
#include "platform/gtk/FormWindow.h"

namespace velmora::gtk {

namespace {

// The list's name for assistive technology.
constexpr const char* kListName = "Besuchte Seiten";

// A colour between two others, `share` of the way from `from` to `to`.
Gdk::RGBA mixed(const Gdk::RGBA& from, const Gdk::RGBA& to, double share) {
  Gdk::RGBA c;
  c.set_rgba(from.get_red() + (to.get_red() - from.get_red()) * share,
             from.get_green() + (to.get_green() - from.get_green()) * share,
             from.get_blue() + (to.get_blue() - from.get_blue()) * share, 1.0);
  return c;
}

std::string rowName(const forms::TextBox::Suggestion& s) {
  return s.description.empty() ? s.text : s.description + ", " + s.text;
}

}  // namespace

SuggestionList::SuggestionList(FormWindow& window, Gtk::Entry& entry, forms::TextBox& box)
    : window_(window), entry_(entry), box_(box), css_(Gtk::CssProvider::create()) {
  popup_ = std::make_unique<Gtk::Window>(Gtk::WINDOW_POPUP);
  popup_->set_type_hint(Gdk::WINDOW_TYPE_HINT_COMBO);
  popup_->set_transient_for(window_.window());
  // Not attached to the box: an attached popup takes the box's style as its parent, and the
  // window's look would leak into the rows.
  list_ = Gtk::manage(new Gtk::ListBox);
  list_->set_selection_mode(Gtk::SELECTION_SINGLE);
  list_->set_activate_on_single_click(true);
  list_->set_can_focus(false);
  list_->add_events(Gdk::POINTER_MOTION_MASK);
  popup_->add(styled(*list_));
  styled(*popup_);
  list_->show();

  AtkObject* popupObject = gtk_widget_get_accessible(GTK_WIDGET(popup_->gobj()));
  AtkObject* list = gtk_widget_get_accessible(GTK_WIDGET(list_->gobj()));
  atk_object_set_name(popupObject, kListName);
  atk_object_set_name(list, kListName);
  atk_object_add_relationship(gtk_widget_get_accessible(GTK_WIDGET(entry_.gobj())), ATK_RELATION_CONTROLLER_FOR, list);
  atk_object_add_relationship(list, ATK_RELATION_CONTROLLED_BY, gtk_widget_get_accessible(GTK_WIDGET(entry_.gobj())));

  connections_.push_back(list_->signal_row_activated().connect([this](Gtk::ListBoxRow* row) {
    // The list is still inside its own handler of the click: the row is chosen once it is done.
    const int index = row->get_index();
    pendingChoice_.disconnect();
    pendingChoice_ = Glib::signal_idle().connect([this, index] {
      choose(index);
      return false;
    });
  }));
  // The row under the pointer is the one Enter would choose.
  connections_.push_back(list_->signal_motion_notify_event().connect([this](GdkEventMotion* event) {
    if (Gtk::ListBoxRow* row = list_->get_row_at_y(static_cast<int>(event->y))) select(row->get_index());
    return false;
  }));
  // Without a window manager the keyboard follows the pointer: over the list, the keys come to it
  // and go on to the box's window, which hands them to the list first as it does its own.
  auto forward = [this](GdkEventKey* event) {
    gtk_widget_event(GTK_WIDGET(window_.window().gobj()), reinterpret_cast<GdkEvent*>(event));
    return true;
  };
  connections_.push_back(popup_->signal_key_press_event().connect(forward, false));
  connections_.push_back(popup_->signal_key_release_event().connect(forward, false));
  connections_.push_back(popup_->property_is_active().signal_changed().connect([this] { closeUnlessInUse(); }));
  connections_.push_back(entry_.signal_focus_out_event().connect(
      [this](GdkEventFocus*) {
        closeUnlessInUse();
        return false;
      },
      false));
  connections_.push_back(entry_.signal_key_press_event().connect(sigc::mem_fun(*this, &SuggestionList::boxKeyPressed), false));
  connections_.push_back(entry_.signal_unmap().connect([this] { withdraw(); }));
  connections_.push_back(window_.window().signal_configure_event().connect(
      [this](GdkEventConfigure*) {
        withdraw();
        return false;
      },
      false));
  connections_.push_back(window_.window().signal_unmap().connect([this] { withdraw(); }));
  // A press anywhere else in the box's window closes the list, before the press does its own work.
  windowPresses_ = Gtk::GestureMultiPress::create(window_.window());
  windowPresses_->set_propagation_phase(Gtk::PHASE_CAPTURE);
  windowPresses_->set_button(0);
  connections_.push_back(windowPresses_->signal_pressed().connect([this](int, double x, double y) { pressedInWindow(x, y); }));
  showFont();
}

SuggestionList::~SuggestionList() {
  for (sigc::connection& c : connections_) c.disconnect();
  closeCheck_.disconnect();
  pendingChoice_.disconnect();
  window_.stopTakingKeys(this);
  windowPresses_.reset();
  AtkObject* entry = gtk_widget_get_accessible(GTK_WIDGET(entry_.gobj()));
  AtkObject* list = gtk_widget_get_accessible(GTK_WIDGET(list_->gobj()));
  atk_object_remove_relationship(entry, ATK_RELATION_CONTROLLER_FOR, list);
}

Gtk::Widget& SuggestionList::styled(Gtk::Widget& widget) {
  widget.get_style_context()->add_provider(css_, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  return widget;
}

void SuggestionList::userTyped(const std::string& text) {
  if (choosing_) {
    withdraw();
    return;
  }
  // The rows shown stay until the answer comes, so the list does not flicker; a row picked for the
  // text before this change is no longer what Enter would choose.
  if (list_) list_->unselect_all();
  awaiting_ = true;
  box_.askSuggestions(text);
}

void SuggestionList::arrived() {
  if (!awaiting_) return;
  awaiting_ = false;
  offer(box_.suggestions());
}

void SuggestionList::offer(const std::vector<forms::TextBox::Suggestion>& suggestions) {
  pendingChoice_.disconnect();
  // An answer can arrive after the user picked a row with the pointer or the keys: the row with the
  // same text stays picked.
  const int picked = selectedIndex();
  const std::string pickedText = picked >= 0 && picked < static_cast<int>(texts_.size()) ? texts_[static_cast<std::size_t>(picked)] : std::string();
  texts_.clear();
  if (suggestions.empty() || !inUse()) {
    withdraw();
    return;
  }
  // The rows stay and take the new texts, so that a screen reader keeps the objects it holds.
  std::size_t count = 0;
  for (const forms::TextBox::Suggestion& s : suggestions) {
    if (count == kMaxRows) break;
    Gtk::ListBoxRow* row = list_->get_row_at_index(static_cast<int>(count));
    if (!row) row = &addRow();
    auto labels = static_cast<Gtk::Box*>(row->get_child())->get_children();
    static_cast<Gtk::Label*>(labels.at(0))->set_text(s.text);
    static_cast<Gtk::Label*>(labels.at(1))->set_text(s.description);
    atk_object_set_name(gtk_widget_get_accessible(GTK_WIDGET(row->gobj())), rowName(s).c_str());
    texts_.push_back(s.text);
    ++count;
  }
  while (Gtk::ListBoxRow* extra = list_->get_row_at_index(static_cast<int>(count))) delete extra;
  const auto same = pickedText.empty() ? texts_.end() : std::find(texts_.begin(), texts_.end(), pickedText);
  select(same == texts_.end() ? -1 : static_cast<int>(same - texts_.begin()));
  place();
  if (!popup_->get_visible()) popup_->show();
  window_.takeKeysFirst(this, [this](GdkEventKey* event) { return keyPressed(event); });
}

Gtk::ListBoxRow& SuggestionList::addRow() {
  auto* row = Gtk::manage(new Gtk::ListBoxRow);
  row->set_can_focus(false);
  auto* line = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 8));
  line->set_homogeneous(true);
  // The suggestion's text, and beside it what it is.
  for (const char* kind : {"text", "description"}) {
    auto* label = Gtk::manage(new Gtk::Label);
    label->set_xalign(0);
    label->set_ellipsize(Pango::ELLIPSIZE_END);
    label->set_single_line_mode(true);
    label->get_style_context()->add_class(kind);
    line->add(styled(*label));
  }
  row->add(styled(*line));
  list_->append(styled(*row));
  row->show_all();
  return *row;
}

void SuggestionList::withdraw() {
  awaiting_ = false;
  closeCheck_.disconnect();
  window_.stopTakingKeys(this);
  if (list_) list_->unselect_all();
  if (popup_ && popup_->get_visible()) popup_->hide();
}

bool SuggestionList::shown() const { return popup_->get_visible(); }

void SuggestionList::showFont() {
  const auto theme = entry_.get_style_context();
  const Gdk::RGBA back = Colors::resolve(box_.BackColor(), theme);
  const Gdk::RGBA fore = Colors::resolve(box_.ForeColor(), theme);
  // What a row says it is stands a little back from its text, and still reads against the row.
  const Gdk::RGBA aside = mixed(back, fore, 0.75);
  const Gdk::RGBA asideChosen = mixed(fore, back, 0.75);
  const std::string font = Fonts::css(box_.Font());
  const std::string sheet =
      "window, list, row { background-color: " + back.to_string() + "; background-image: none; }"
      "list { border: 1px solid " + fore.to_string() + "; }"
      "row { padding: 1px 2px; min-height: 0; border: none; box-shadow: none; outline: none; transition: none; }"
      "row:selected { background-color: " + fore.to_string() + "; }"
      "label { " + font + " color: " + fore.to_string() + "; }"
      "label.description { color: " + aside.to_string() + "; }"
      "row:selected label { color: " + back.to_string() + "; }"
      "row:selected label.description { color: " + asideChosen.to_string() + "; }";
  try {
    css_->load_from_data(sheet);
  } catch (const Glib::Error&) {
    // The sheet is made here from plain colours and a font: it does not fail to parse.
  }
}

bool SuggestionList::boxKeyPressed(GdkEventKey* event) {
  // Down in the box while the list is closed offers the list for the text as it stands.
  if (shown() || (event->keyval != GDK_KEY_Down && event->keyval != GDK_KEY_KP_Down)) return false;
  if (event->state & (GDK_CONTROL_MASK | GDK_MOD1_MASK | GDK_SHIFT_MASK)) return false;
  if (entry_.get_text().empty()) return false;
  awaiting_ = true;
  box_.askSuggestions(entry_.get_text());
  return true;
}

bool SuggestionList::keyPressed(GdkEventKey* event) {
  if (!shown()) return false;
  const int rows = static_cast<int>(texts_.size());
  const bool plain = !(event->state & (GDK_CONTROL_MASK | GDK_MOD1_MASK));
  switch (event->keyval) {
    case GDK_KEY_Down:
    case GDK_KEY_KP_Down:
      if (!plain) return false;
      // Past the last row comes the text as typed, then the first row again.
      select(selectedIndex() + 1 < rows ? selectedIndex() + 1 : -1);
      return true;
    case GDK_KEY_Up:
    case GDK_KEY_KP_Up:
      if (!plain) return false;
      select(selectedIndex() < 0 ? rows - 1 : selectedIndex() - 1);
      return true;
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
    case GDK_KEY_ISO_Enter:
      if (selectedIndex() >= 0) {
        choose(selectedIndex());
        return true;
      }
      // Enter on the text as typed goes to the form, as without the list.
      withdraw();
      return false;
    case GDK_KEY_Escape:
      withdraw();
      return true;
    default:
      return false;
  }
}

void SuggestionList::select(int index) {
  Gtk::ListBoxRow* row = index >= 0 ? list_->get_row_at_index(index) : nullptr;
  if (row)
    list_->select_row(*row);
  else
    list_->unselect_all();
}

int SuggestionList::selectedIndex() const {
  const Gtk::ListBoxRow* row = list_->get_selected_row();
  return row ? row->get_index() : -1;
}

void SuggestionList::choose(int index) {
  if (index < 0 || index >= static_cast<int>(texts_.size())) return;
  const std::string text = texts_[static_cast<std::size_t>(index)];
  withdraw();
  choosing_ = true;
  entry_.set_text(text);
  entry_.set_position(-1);
  choosing_ = false;
  box_.userChoseSuggestion(text);
}

void SuggestionList::place() {
  Gtk::Window& top = window_.window();
  Glib::RefPtr<Gdk::Window> topWindow = top.get_window();
  int x = 0, y = 0, originX = 0, originY = 0;
  if (!topWindow || !entry_.translate_coordinates(top, 0, 0, x, y)) return;
  topWindow->get_origin(originX, originY);
  const int width = entry_.get_allocated_width();
  x += originX;
  y += originY;
  int naturalHeight = 0, minimumHeight = 0;
  popup_->get_preferred_height_for_width(width, minimumHeight, naturalHeight);
  // Below the box, or above it where the screen ends first.
  Gdk::Rectangle monitor;
  top.get_display()->get_monitor_at_window(topWindow)->get_workarea(monitor);
  int popupTop = y + entry_.get_allocated_height();
  if (popupTop + naturalHeight > monitor.get_y() + monitor.get_height() && y - naturalHeight >= monitor.get_y()) popupTop = y - naturalHeight;
  popup_->set_size_request(width, -1);
  popup_->resize(width, naturalHeight);
  popup_->move(x, popupTop);
}

bool SuggestionList::inUse() const { return entry_.get_mapped() && (entry_.has_focus() || popup_->is_active()); }

void SuggestionList::closeUnlessInUse() {
  // The keyboard moves from the box's window to the list's in two steps (one loses it, the other
  // gains it): the list looks once both have been told.
  if (closeCheck_.connected()) return;
  closeCheck_ = Glib::signal_idle().connect([this] {
    if (!inUse()) withdraw();
    return false;
  });
}

void SuggestionList::pressedInWindow(double x, double y) {
  if (!shown()) return;
  int boxX = 0, boxY = 0;
  if (entry_.translate_coordinates(window_.window(), 0, 0, boxX, boxY) && x >= boxX && y >= boxY &&
      x < boxX + entry_.get_allocated_width() && y < boxY + entry_.get_allocated_height())
    return;
  withdraw();
}

}  // namespace velmora::gtk
