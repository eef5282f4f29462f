#pragma once

#include <vector>

#include <gtkmm/fixed.h>

#include "platform/gtk/Geometry.h"

namespace velmora::gtk {

// The form's client area: one widget that fills it (the canvas) and widgets at exact pixel
// rectangles, which may lie partly or wholly outside it. It asks for no size of its own, so the
// window's size is the form's and not the union of its controls.
class ClientArea : public Gtk::Fixed {
 public:
  ClientArea();

  // The widget that fills the whole area, below everything placed later.
  void fill(Gtk::Widget& widget);
  // Puts the widget in at the rectangle, or moves it there.
  void place(Gtk::Widget& widget, const PixelRect& r);
  void unplace(Gtk::Widget& widget);
  // Gives the widget the whole area and hides everything else; null shows them all again.
  void showAlone(Gtk::Widget* widget);
  // Where the widget is placed; nullptr when it isn't.
  const PixelRect* placement(const Gtk::Widget& widget) const;

 protected:
  void get_preferred_width_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_vfunc(int& minimum, int& natural) const override;
  void get_preferred_width_for_height_vfunc(int height, int& minimum, int& natural) const override;
  void get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const override;
  void on_size_allocate(Gtk::Allocation& allocation) override;

 private:
  struct Placed {
    Gtk::Widget* widget;
    PixelRect rect;
  };
  Gtk::Widget* filler_ = nullptr;
  Gtk::Widget* alone_ = nullptr;
  std::vector<Placed> placed_;
};

}  // namespace velmora::gtk
