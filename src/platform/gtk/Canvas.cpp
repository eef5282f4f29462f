#include "platform/gtk/Canvas.h"

#include <gtkmm/tooltip.h>

#include <optional>

#include "platform/gtk/CanvasAccessible.h"
#include "platform/gtk/Geometry.h"
#include "platform/gtk/Painter.h"
#include "platform/gtk/WindowlessPeer.h"

namespace velmora::gtk {

using namespace forms;

namespace {

std::optional<MouseButton> buttonOf(guint button) {
  switch (button) {
    case 1:
      return MouseButton::Left;
    case 2:
      return MouseButton::Middle;
    case 3:
      return MouseButton::Right;
    default:
      return std::nullopt;
  }
}


}  // namespace

// A type of its own, so that its accessibles are of a type of their own: they list the drawn
// controls as their children.
Canvas::Canvas(Form& form, PictureCache& pictures)
    : Glib::ObjectBase("VelmoraCanvas"), form_(&form), pictures_(pictures) {
  gtk_widget_class_set_accessible_type(GTK_WIDGET_GET_CLASS(gobj()), CanvasAccessible::type());
  set_has_window(false);
  set_has_tooltip(true);
  signal_query_tooltip().connect(sigc::mem_fun(*this, &Canvas::onQueryTooltip), false);
  signal_grab_broken_event().connect(sigc::mem_fun(*this, &Canvas::onGrabBroken), false);
}

Canvas::~Canvas() = default;

void Canvas::on_realize() {
  Gtk::DrawingArea::on_realize();
  const Gtk::Allocation a = get_allocation();
  GdkWindowAttr attributes{};
  attributes.window_type = GDK_WINDOW_CHILD;
  attributes.wclass = GDK_INPUT_ONLY;
  attributes.x = a.get_x();
  attributes.y = a.get_y();
  attributes.width = a.get_width();
  attributes.height = a.get_height();
  attributes.event_mask = static_cast<int>(get_events()) | GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK |
                          GDK_POINTER_MOTION_MASK | GDK_ENTER_NOTIFY_MASK | GDK_LEAVE_NOTIFY_MASK;
  input_ = Gdk::Window::create(get_parent_window(), &attributes, GDK_WA_X | GDK_WA_Y);
  register_window(input_);
}

void Canvas::on_unrealize() {
  if (input_) {
    unregister_window(input_);
    // Destroying takes away the window's own reference, which the RefPtr holds here.
    g_object_ref(input_->gobj());
    gdk_window_destroy(input_->gobj());
    input_.reset();
  }
  Gtk::DrawingArea::on_unrealize();
}

void Canvas::on_map() {
  Gtk::DrawingArea::on_map();
  tellDrawnControls();
  // Lowest of its siblings, so that every widget's own input window lies above it.
  if (input_) {
    input_->show_unraised();
    input_->lower();
  }
}

void Canvas::on_unmap() {
  if (input_) input_->hide();
  Gtk::DrawingArea::on_unmap();
  tellDrawnControls();
}

void Canvas::tellDrawnControls() {
  // What the controls drawn here show on the screen follows the canvas's own state.
  if (!form_) return;
  for (const Control* c : form_->controls())
    if (auto* peer = dynamic_cast<WindowlessPeer*>(c->peer())) peer->canvasMappedOrUnmapped();
}

void Canvas::on_size_allocate(Gtk::Allocation& allocation) {
  set_allocation(allocation);
  if (input_) input_->move_resize(allocation.get_x(), allocation.get_y(), allocation.get_width(), allocation.get_height());
}

bool Canvas::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  if (!form_) return true;
  Painter painter(cr, get_style_context(), pictures_);
  painter.paintForm(*form_, get_allocated_width(), get_allocated_height());
  for (const Control* c : form_->controls()) painter.paintControl(*c);
  return true;
}

bool Canvas::on_button_press_event(GdkEventButton* event) {
  // GDK follows a second and third press with a synthesised double- and triple-click event;
  // the form counts presses itself.
  if (!form_ || event->type != GDK_BUTTON_PRESS) return true;
  const auto button = buttonOf(event->button);
  if (!button) return false;
  // The handler may unload the form, and this canvas with it: nothing may be touched afterwards.
  form_->pointerPressed(*button, toTwips(event->x), toTwips(event->y));
  return true;
}

bool Canvas::on_button_release_event(GdkEventButton* event) {
  if (!form_) return true;
  const auto button = buttonOf(event->button);
  if (!button) return false;
  form_->pointerReleased(*button, toTwips(event->x), toTwips(event->y));
  return true;
}

bool Canvas::onGrabBroken(GdkEventGrabBroken*) {
  // A message box or another window took the pointer while a button was held: the release
  // will not come here.
  if (form_) form_->pointerCaptureLost();
  return false;
}

bool Canvas::on_motion_notify_event(GdkEventMotion* event) {
  if (!form_) return true;
  form_->pointerMoved(toTwips(event->x), toTwips(event->y));
  return true;
}

bool Canvas::onQueryTooltip(int x, int y, bool, const Glib::RefPtr<Gtk::Tooltip>& tooltip) {
  if (!form_) return false;
  const Control* c = form_->controlAt(toTwips(x), toTwips(y));
  // A disabled control takes no mouse input, and so shows no tooltip either.
  if (!c || c->ToolTipText().empty() || !c->enabledThroughContainers()) return false;
  tooltip->set_text(c->ToolTipText());
  const PixelRect r = Painter::bounds(*c);
  tooltip->set_tip_area(Gdk::Rectangle(r.x, r.y, r.width, r.height));
  return true;
}

}  // namespace velmora::gtk
