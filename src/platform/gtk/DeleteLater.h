#pragma once

#include <memory>

#include <glibmm/main.h>
#include <glibmm/object.h>
#include <gtkmm/widget.h>

namespace velmora::gtk {

// Deletes a widget from the loop once the current event is over. A form or control is often
// unloaded from a handler that runs inside one of its own widget's signals (a button's click, the
// window's close box); its widgets must outlive that signal.
template <class W>
void deleteLater(std::unique_ptr<W> widget) {
  if (!widget) return;
  widget->hide();
  W* doomed = widget.release();
  Glib::signal_idle().connect_once([doomed] { delete doomed; });
}

}  // namespace velmora::gtk
