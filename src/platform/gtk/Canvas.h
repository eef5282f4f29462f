#pragma once

#include <gtkmm/drawingarea.h>
#include <gtkmm/tooltip.h>

#include "platform/forms/Form.h"
#include "platform/gtk/PictureCache.h"

namespace velmora::gtk {

// The form's own surface: it fills the client area below every widget, draws the form's colour and
// background picture and all windowless controls in stacking order, and hands the mouse to the
// form, which hit-tests its own model. It draws on its parent's window and takes input through an
// input-only window of its own, so widgets above it are never covered and get their own input;
// the press's implicit grab brings the release back here wherever the pointer is by then.
class Canvas : public Gtk::DrawingArea {
 public:
  Canvas(forms::Form& form, PictureCache& pictures);
  ~Canvas() override;

  // The form is going away: draw nothing more of it and hand it no more input.
  void detach() { form_ = nullptr; }
  forms::Form* form() const { return form_; }

 protected:
  void on_realize() override;
  void on_unrealize() override;
  void on_map() override;
  void on_unmap() override;
  void on_size_allocate(Gtk::Allocation& allocation) override;
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
  bool on_button_press_event(GdkEventButton* event) override;
  bool on_button_release_event(GdkEventButton* event) override;
  bool on_motion_notify_event(GdkEventMotion* event) override;

 private:
  void tellDrawnControls();
  bool onGrabBroken(GdkEventGrabBroken* event);
  bool onQueryTooltip(int x, int y, bool keyboardTooltip, const Glib::RefPtr<Gtk::Tooltip>& tooltip);

  forms::Form* form_;
  PictureCache& pictures_;
  Glib::RefPtr<Gdk::Window> input_;
};

}  // namespace velmora::gtk
