#include "platform/gtk/GtkToolkit.h"

#include <gdkmm/display.h>
#include <gdkmm/monitor.h>
#include <gtkmm/messagedialog.h>

#include "platform/gtk/FormWindow.h"
#include "platform/gtk/LoginDialog.h"

namespace velmora::gtk {

namespace {

Gdk::Rectangle screenArea() {
  Gdk::Rectangle area(0, 0, 0, 0);
  auto display = Gdk::Display::get_default();
  if (!display) return area;
  auto monitor = display->get_primary_monitor();
  if (!monitor && display->get_n_monitors() > 0) monitor = display->get_monitor(0);
  if (monitor) monitor->get_geometry(area);
  return area;
}

// The window the user is working in, to keep a message box above it.
Gtk::Window* activeWindow() {
  Gtk::Window* visible = nullptr;
  for (Gtk::Window* w : Gtk::Window::list_toplevels()) {
    if (!w->get_visible() || w->get_type_hint() == Gdk::WINDOW_TYPE_HINT_TOOLTIP) continue;
    if (w->is_active()) return w;
    if (!visible && w->get_window_type() == Gtk::WINDOW_TOPLEVEL) visible = w;
  }
  return visible;
}

}  // namespace

GtkToolkit::GtkToolkit(PictureCache::Loader loader) : pictures_(std::move(loader)) {}

GtkToolkit::~GtkToolkit() = default;

std::unique_ptr<forms::FormPeer> GtkToolkit::createFormPeer(forms::Form& form) {
  return std::make_unique<FormWindow>(form, pictures_);
}

void GtkToolkit::messageBox(const std::string& title, const std::string& text) {
  Gtk::MessageDialog dialog(text, false, Gtk::MESSAGE_OTHER, Gtk::BUTTONS_OK, true);
  dialog.set_title(title);
  if (Gtk::Window* parent = activeWindow()) dialog.set_transient_for(*parent);
  dialog.set_position(Gtk::WIN_POS_CENTER_ON_PARENT);
  dialog.run();
}

std::optional<forms::LoginAnswer> GtkToolkit::askLogin(const forms::LoginQuestion& question) {
  return runLoginDialog(question, activeWindow());
}

int GtkToolkit::screenWidthPixels() { return screenArea().get_width(); }
int GtkToolkit::screenHeightPixels() { return screenArea().get_height(); }

}  // namespace velmora::gtk
