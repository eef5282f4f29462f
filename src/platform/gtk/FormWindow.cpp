#include "platform/gtk/FormWindow.h"

#include <gdk/gdk.h>
#include <gtk/gtk.h>

#include <algorithm>

#include "platform/gtk/Canvas.h"
#include "platform/gtk/ClientArea.h"
#include "platform/gtk/CommandButtonPeer.h"
#include "platform/gtk/DeleteLater.h"
#include "platform/gtk/ForeignPeer.h"
#include "platform/gtk/OptionButtonPeer.h"
#include "platform/gtk/ProgressBarPeer.h"
#include "platform/gtk/ServerTime.h"
#include "platform/gtk/TextBoxPeer.h"
#include "platform/gtk/WidgetPeer.h"
#include "platform/gtk/WindowlessPeer.h"

namespace velmora::gtk {

using namespace forms;

FormWindow::FormWindow(Form& form, PictureCache& pictures)
    : form_(form),
      pictures_(pictures),
      window_(std::make_unique<Gtk::Window>()),
      clientArea_(Gtk::manage(new ClientArea)),
      canvas_(Gtk::manage(new Canvas(form, pictures))) {
  window_->add(*clientArea_);
  clientArea_->fill(*canvas_);
  clientArea_->show();
  canvas_->show();

  window_->set_title(form_.Caption());
  applyBorderStyle();
  applyIcon();
  applyGeometry();
  applyWindowState();

  // The close box asks the form; GTK must not destroy the window on its own.
  connections_.push_back(window_->signal_delete_event().connect(
      [this](GdkEventAny*) {
        form_.closeBoxClicked();  // may unload the form and destroy this peer
        return true;
      },
      false));
  // Before the focused widget sees them: the form's key preview and its buttons come first.
  connections_.push_back(window_->signal_key_press_event().connect(sigc::mem_fun(*this, &FormWindow::onKeyPress), false));
  connections_.push_back(window_->signal_configure_event().connect(
      [this](GdkEventConfigure*) {
        reportConfiguration();
        return false;
      },
      false));
  connections_.push_back(window_->signal_window_state_event().connect(
      [this](GdkEventWindowState* event) {
        gdkState_ = event->new_window_state;
        reportConfiguration();
        return false;
      },
      false));
  connections_.push_back(window_->signal_set_focus().connect(sigc::mem_fun(*this, &FormWindow::onSetFocus), false));
  connections_.push_back(window_->signal_realize().connect(
      [this] {
        applyDecorations();
        applyMousePointer();
      },
      true));
  connections_.push_back(window_->signal_map().connect([this] { reportConfiguration(); }, true));
}

FormWindow::~FormWindow() { destroy(); }

std::unique_ptr<ControlPeer> FormWindow::createControlPeer(Control& control) {
  switch (control.kind()) {
    case ControlKind::PictureBox:
    case ControlKind::Label:
    case ControlKind::Frame:
    case ControlKind::Line:
      return std::make_unique<WindowlessPeer>(*this, control);
    case ControlKind::TextBox:
      return std::make_unique<TextBoxPeer>(*this, static_cast<TextBox&>(control));
    case ControlKind::CommandButton:
      return std::make_unique<CommandButtonPeer>(*this, static_cast<CommandButton&>(control));
    case ControlKind::OptionButton:
      return std::make_unique<OptionButtonPeer>(*this, static_cast<OptionButton&>(control));
    case ControlKind::ProgressBar:
      return std::make_unique<ProgressBarPeer>(*this, static_cast<ProgressBar&>(control));
    case ControlKind::Foreign:
      return std::make_unique<ForeignPeer>(*this, static_cast<ForeignControl&>(control));
  }
  return nullptr;
}

void FormWindow::sync(Property what) {
  if (destroyed_) return;
  switch (what) {
    case Property::Visible:
      if (form_.Visible()) {
        // The peers were attached one by one after their creation; now the order is complete, and
        // GTK gives the first control in it the focus when the window maps.
        updateFocusChain();
        describeWidgets();
        window_->show();
        // Access keys show underlined all the time, as they do on the classic forms.
        window_->property_mnemonics_visible() = true;
      } else {
        window_->hide();
      }
      break;
    case Property::Caption:
      window_->set_title(form_.Caption());
      break;
    case Property::Geometry:
      applyGeometry();
      break;
    case Property::WindowState:
      applyWindowState();
      break;
    case Property::MousePointer:
      applyMousePointer();
      break;
    case Property::Icon:
      applyIcon();
      break;
    case Property::ShownAlone:
      applyShownAlone();
      break;
    case Property::Style:
      applyBorderStyle();
      applyDecorations();
      break;
    case Property::Colors:
    case Property::Picture:
      canvas_->queue_draw();
      break;
    default:
      break;
  }
}

void FormWindow::bringToFront() {
  if (destroyed_ || !window_->get_visible()) return;
  // The time of the user's event that asked for it (the release of a picture button) lets a window
  // manager's focus-stealing prevention see that the user wants the window. A request from outside
  // the program's own events (another start of it) is the user's of now: the X server's time, since
  // GTK would otherwise take the program's last event, older than the focus that the user gave to
  // another window since, and the server ignores a focus older than the last one.
  guint32 time = gtk_get_current_event_time();
  if (time == GDK_CURRENT_TIME) time = serverTime(gtk_widget_get_window(GTK_WIDGET(window_->gobj())));
  gtk_window_present_with_time(window_->gobj(), time);
}

void FormWindow::destroy() {
  if (destroyed_) return;
  destroyed_ = true;
  for (auto& c : connections_) c.disconnect();
  connections_.clear();
  canvas_->detach();
  deleteLater(std::move(window_));
}

void FormWindow::applyBorderStyle() {
  const BorderStyle style = form_.BorderStyle();
  window_->set_decorated(style != BorderStyle::None);
  window_->set_resizable(style == BorderStyle::Sizable);
  if (!window_->get_realized()) {
    switch (style) {
      case BorderStyle::FixedDialog:
        window_->set_type_hint(Gdk::WINDOW_TYPE_HINT_DIALOG);
        break;
      case BorderStyle::FixedToolWindow:
        window_->set_type_hint(Gdk::WINDOW_TYPE_HINT_UTILITY);
        break;
      default:
        window_->set_type_hint(Gdk::WINDOW_TYPE_HINT_NORMAL);
        break;
    }
  }
  applyGeometry();
}

void FormWindow::applyDecorations() {
  auto gw = window_->get_window();
  if (!gw) return;
  switch (form_.BorderStyle()) {
    case BorderStyle::FixedDialog:
      gw->set_functions(Gdk::FUNC_MOVE | Gdk::FUNC_CLOSE);
      gw->set_decorations(Gdk::DECOR_BORDER | Gdk::DECOR_TITLE | Gdk::DECOR_MENU);
      break;
    case BorderStyle::FixedToolWindow:
      gw->set_functions(Gdk::FUNC_MOVE | Gdk::FUNC_CLOSE);
      gw->set_decorations(Gdk::DECOR_BORDER | Gdk::DECOR_TITLE);
      break;
    case BorderStyle::FixedSingle:
      gw->set_functions(Gdk::FUNC_MOVE | Gdk::FUNC_MINIMIZE | Gdk::FUNC_CLOSE);
      gw->set_decorations(Gdk::DECOR_BORDER | Gdk::DECOR_TITLE | Gdk::DECOR_MENU | Gdk::DECOR_MINIMIZE);
      break;
    default:
      break;
  }
}

void FormWindow::applyIcon() {
  if (form_.Icon().empty()) return;
  if (auto icon = pictures_.get(form_.Icon())) window_->set_icon(icon);
}

void FormWindow::applyGeometry() {
  const int width = std::max(toPixels(form_.ScaleWidth()), 1);
  const int height = std::max(toPixels(form_.ScaleHeight()), 1);
  // A window that can't be resized takes its content's size, so the content asks for the form's.
  if (form_.BorderStyle() == BorderStyle::Sizable)
    clientArea_->set_size_request(-1, -1);
  else
    clientArea_->set_size_request(width, height);
  window_->resize(width, height);
  if (form_.placedByClientArea()) {
    // Static gravity places the client area itself; Left and Top are the outer corner, so the
    // frame known so far goes on top (none before the window is first on screen).
    const FrameExtents& frame = form_.frameExtents();
    window_->set_gravity(Gdk::GRAVITY_STATIC);
    window_->move(toPixels(form_.Left() + frame.left), toPixels(form_.Top() + frame.top));
  } else {
    // The default gravity places the frame's top-left corner, frame included, as Left and Top mean.
    window_->set_gravity(Gdk::GRAVITY_NORTH_WEST);
    window_->move(toPixels(form_.Left()), toPixels(form_.Top()));
  }
}

void FormWindow::applyWindowState() {
  switch (form_.WindowState()) {
    case WindowState::Minimized:
      window_->iconify();
      break;
    case WindowState::Maximized:
      window_->deiconify();
      window_->maximize();
      break;
    case WindowState::Normal:
      window_->deiconify();
      window_->unmaximize();
      break;
  }
}

void FormWindow::applyMousePointer() {
  auto gw = window_->get_window();
  if (!gw) return;
  if (form_.MousePointer() == MousePointer::Hourglass)
    gw->set_cursor(Gdk::Cursor::create(gw->get_display(), "wait"));
  else
    gw->set_cursor();
}

void FormWindow::applyShownAlone() {
  const Control* alone = form_.shownAlone();
  Gtk::Widget* widget = alone ? widgetOf(*alone) : nullptr;
  clientArea_->showAlone(widget);
  // Full screen is the window manager's to grant; leaving it gives the window back its own place
  // and size, which the form kept meanwhile.
  if (widget) {
    window_->fullscreen();
    if (auto* peer = dynamic_cast<WidgetPeer*>(alone->peer())) peer->setFocus();
  } else {
    window_->unfullscreen();
  }
}

WindowState FormWindow::shownState() const {
  if (gdkState_ & GDK_WINDOW_STATE_ICONIFIED) return WindowState::Minimized;
  if (gdkState_ & GDK_WINDOW_STATE_MAXIMIZED) return WindowState::Maximized;
  return WindowState::Normal;
}

void FormWindow::reportConfiguration() {
  // The screen's size is not the window's while one control fills it.
  if (destroyed_ || !window_->get_visible() || form_.shownAlone() || (gdkState_ & GDK_WINDOW_STATE_FULLSCREEN)) return;
  auto gw = window_->get_window();
  if (!gw) return;
  const int width = gw->get_width(), height = gw->get_height();
  Gdk::Rectangle frame;
  gw->get_frame_extents(frame);
  int x = 0, y = 0;
  gw->get_origin(x, y);
  FrameExtents extents;
  extents.left = toTwips(x - frame.get_x());
  extents.top = toTwips(y - frame.get_y());
  extents.right = toTwips(frame.get_x() + frame.get_width() - (x + width));
  extents.bottom = toTwips(frame.get_y() + frame.get_height() - (y + height));
  form_.peerMoved(toTwips(frame.get_x()), toTwips(frame.get_y()));
  // Form_Resize may unload the form and destroy this peer: nothing may follow.
  form_.peerResized(toTwips(width), toTwips(height), extents, shownState());
}

namespace {

// The classic key code of a key as GDK reports it; Key::Unknown for keys the forms do not name.
Key keyOf(guint keyval) {
  if (keyval >= GDK_KEY_F1 && keyval <= GDK_KEY_F12) return static_cast<Key>(static_cast<int>(Key::F1) + (keyval - GDK_KEY_F1));
  if (keyval >= GDK_KEY_KP_0 && keyval <= GDK_KEY_KP_9) return static_cast<Key>(static_cast<int>(Key::NumPad0) + (keyval - GDK_KEY_KP_0));
  const guint upper = gdk_keyval_to_upper(keyval);
  if ((upper >= GDK_KEY_A && upper <= GDK_KEY_Z) || (upper >= GDK_KEY_0 && upper <= GDK_KEY_9))
    return keyFor(static_cast<char>(upper));
  switch (keyval) {
    case GDK_KEY_Return: case GDK_KEY_KP_Enter: case GDK_KEY_ISO_Enter: return Key::Enter;
    case GDK_KEY_Escape: return Key::Escape;
    case GDK_KEY_Tab: case GDK_KEY_ISO_Left_Tab: case GDK_KEY_KP_Tab: return Key::Tab;
    case GDK_KEY_BackSpace: return Key::Backspace;
    case GDK_KEY_space: case GDK_KEY_KP_Space: return Key::Space;
    case GDK_KEY_Page_Up: case GDK_KEY_KP_Page_Up: return Key::PageUp;
    case GDK_KEY_Page_Down: case GDK_KEY_KP_Page_Down: return Key::PageDown;
    case GDK_KEY_End: case GDK_KEY_KP_End: return Key::End;
    case GDK_KEY_Home: case GDK_KEY_KP_Home: return Key::Home;
    case GDK_KEY_Left: case GDK_KEY_KP_Left: return Key::Left;
    case GDK_KEY_Up: case GDK_KEY_KP_Up: return Key::Up;
    case GDK_KEY_Right: case GDK_KEY_KP_Right: return Key::Right;
    case GDK_KEY_Down: case GDK_KEY_KP_Down: return Key::Down;
    case GDK_KEY_Delete: case GDK_KEY_KP_Delete: return Key::Delete;
    case GDK_KEY_KP_Add: return Key::Add;
    case GDK_KEY_KP_Subtract: return Key::Subtract;
    // The plus key carries "=" on many layouts: Ctrl with either is the same key.
    case GDK_KEY_plus: case GDK_KEY_equal: return Key::Plus;
    case GDK_KEY_minus: case GDK_KEY_underscore: return Key::Minus;
    default: return Key::Unknown;
  }
}

int shiftStateOf(guint state) {
  return ((state & GDK_SHIFT_MASK) ? shift::kShift : 0) | ((state & GDK_CONTROL_MASK) ? shift::kCtrl : 0) |
         ((state & GDK_MOD1_MASK) ? shift::kAlt : 0);
}

}  // namespace

bool FormWindow::onKeyPress(GdkEventKey* event) {
  if (destroyed_) return false;
  const Key key = keyOf(event->keyval);
  if (keyTaker_ && keyTaker_(event)) return true;
  if (key == Key::Unknown) return false;
  // Runs before the focused widget sees the key (the HTML view included): the form's shortcuts and
  // its default and cancel buttons come first, and what the form leaves goes on to the widget.
  return form_.keyPressed(key, shiftStateOf(event->state));
}

void FormWindow::takeKeysFirst(const void* owner, KeyTaker taker) {
  keyTakerOwner_ = owner;
  keyTaker_ = std::move(taker);
}

void FormWindow::stopTakingKeys(const void* owner) {
  if (keyTakerOwner_ != owner) return;
  keyTakerOwner_ = nullptr;
  keyTaker_ = nullptr;
}

void FormWindow::onSetFocus(Gtk::Widget* widget) {
  if (destroyed_) return;
  Control* control = nullptr;
  for (Gtk::Widget* w = widget; w && !control; w = w->get_parent()) {
    auto it = focusables_.find(w);
    if (it != focusables_.end()) control = it->second;
  }
  form_.focusMoved(control);
}

void FormWindow::registerFocusable(Gtk::Widget& widget, Control& control) { focusables_[&widget] = &control; }

void FormWindow::updateFocusChain() {
  if (destroyed_) return;
  std::vector<std::pair<const Control*, Gtk::Widget*>> order;
  for (const Control* c : form_.controls()) {
    auto* peer = dynamic_cast<WidgetPeer*>(c->peer());
    if (peer && peer->widget()) order.emplace_back(c, peer->widget());
  }
  std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
    const int ia = a.first->TabIndex(), ib = b.first->TabIndex();
    if (ia < 0 || ib < 0) return ia >= 0 && ib < 0;
    return ia < ib;
  });
  std::vector<Gtk::Widget*> chain;
  for (const auto& [control, widget] : order) chain.push_back(widget);
  clientArea_->set_focus_chain(chain);
}
void FormWindow::unregisterFocusable(Gtk::Widget& widget) { focusables_.erase(&widget); }

void FormWindow::refreshDescendants(const Control& container, Property what) {
  // Only the direct contents: a container among them passes the change on to its own.
  for (Control* c : form_.controls())
    if (c->container() == &container && c->peer()) c->peer()->sync(what);
}

void FormWindow::invalidate(const PixelRect& r) {
  if (destroyed_ || r.width <= 0 || r.height <= 0) return;
  canvas_->queue_draw_area(r.x, r.y, r.width, r.height);
}

void FormWindow::paintNow(const PixelRect& r) {
  if (destroyed_ || r.width <= 0 || r.height <= 0 || !window_->get_mapped()) return;
  auto gw = window_->get_window();
  if (!gw) return;
  // A size request made since the last frame (a label's new text, say) must be allocated before
  // anything can be drawn outside the frame clock.
  gtk_container_check_resize(GTK_CONTAINER(window_->gobj()));
  const cairo_rectangle_int_t area{r.x, r.y, r.width, r.height};
  cairo_region_t* region = cairo_region_create_rectangle(&area);
  GdkDrawingContext* context = gdk_window_begin_draw_frame(gw->gobj(), region);
  gtk_widget_draw(GTK_WIDGET(window_->gobj()), gdk_drawing_context_get_cairo_context(context));
  gdk_window_end_draw_frame(gw->gobj(), context);
  cairo_region_destroy(region);
  gdk_display_flush(gw->get_display()->gobj());
}

void FormWindow::describeWidgets() {
  if (destroyed_) return;
  for (const Control* c : form_.controls())
    if (auto* peer = dynamic_cast<WidgetPeer*>(c->peer())) peer->describeForAssistiveTechnology();
}

AtkObject* FormWindow::accessibleOf(const Control& control) const {
  if (AtkObject* drawn = WindowlessPeer::accessibleOf(control)) return drawn;
  auto* peer = dynamic_cast<WidgetPeer*>(control.peer());
  return peer && peer->innerWidget() ? gtk_widget_get_accessible(peer->innerWidget()->gobj()) : nullptr;
}

Gtk::Widget* FormWindow::widgetOf(const Control& control) const {
  auto* peer = dynamic_cast<WidgetPeer*>(control.peer());
  return peer ? peer->widget() : nullptr;
}

}  // namespace velmora::gtk
