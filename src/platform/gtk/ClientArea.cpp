/*
 * Lays out a Gtk::Fixed by its own list of rectangles rather than Fixed's positions. place records
 * or updates a widget's rectangle and queues a resize, and on_size_allocate gives each visible
 * widget its rectangle offset by the area's origin, and the filler the whole area. showAlone hides
 * all but one widget through child visibility, and unplace clears it first when that widget
 * leaves.
 */
#include "platform/gtk/ClientArea.h"

#include <algorithm>

namespace velmora::gtk {

namespace {

// GTK wants every widget measured before it is given a size, even one whose size is fixed.
void allocate(Gtk::Widget& child, const Gtk::Allocation& a) {
  int minimum = 0, natural = 0;
  child.get_preferred_width(minimum, natural);
  child.get_preferred_height_for_width(a.get_width(), minimum, natural);
  child.size_allocate(a);
}

}  // namespace

ClientArea::ClientArea() = default;

void ClientArea::fill(Gtk::Widget& widget) {
  filler_ = &widget;
  put(widget, 0, 0);
}

void ClientArea::place(Gtk::Widget& widget, const PixelRect& r) {
  auto it = std::find_if(placed_.begin(), placed_.end(), [&](const Placed& p) { return p.widget == &widget; });
  if (it == placed_.end()) {
    placed_.push_back(Placed{&widget, r});
    put(widget, r.x, r.y);
  } else {
    // An unchanged rectangle queues no resize; a moved widget keeps its first Fixed position,
    // since only rect is used when allocating.
    if (it->rect == r) return;
    it->rect = r;
  }
  queue_resize();
}

void ClientArea::unplace(Gtk::Widget& widget) {
  auto it = std::find_if(placed_.begin(), placed_.end(), [&](const Placed& p) { return p.widget == &widget; });
  if (it == placed_.end()) return;
  placed_.erase(it);
  if (alone_ == &widget) showAlone(nullptr);
  remove(widget);
}

void ClientArea::showAlone(Gtk::Widget* widget) {
  alone_ = widget;
  if (filler_) filler_->set_child_visible(!widget);
  // Child visibility hides a widget without touching its own visible flag, so showAlone(nullptr)
  // brings each back as it was.
  for (const Placed& p : placed_) p.widget->set_child_visible(!widget || p.widget == widget);
  queue_resize();
}

const PixelRect* ClientArea::placement(const Gtk::Widget& widget) const {
  auto it = std::find_if(placed_.begin(), placed_.end(), [&](const Placed& p) { return p.widget == &widget; });
  return it == placed_.end() ? nullptr : &it->rect;
}

void ClientArea::get_preferred_width_vfunc(int& minimum, int& natural) const { minimum = natural = 0; }
void ClientArea::get_preferred_height_vfunc(int& minimum, int& natural) const { minimum = natural = 0; }
void ClientArea::get_preferred_width_for_height_vfunc(int, int& minimum, int& natural) const { minimum = natural = 0; }
void ClientArea::get_preferred_height_for_width_vfunc(int, int& minimum, int& natural) const { minimum = natural = 0; }

void ClientArea::on_size_allocate(Gtk::Allocation& allocation) {
  set_allocation(allocation);
  const int ox = allocation.get_x(), oy = allocation.get_y();
  if (alone_) {
    // Only the lone widget is sized; the hidden siblings keep their last allocation.
    if (alone_->get_visible()) allocate(*alone_, allocation);
    return;
  }
  if (filler_ && filler_->get_visible()) allocate(*filler_, allocation);
  for (const Placed& p : placed_) {
    if (!p.widget->get_visible()) continue;
    // A width or height of 0 pixels becomes 1.
    allocate(*p.widget, Gtk::Allocation(ox + p.rect.x, oy + p.rect.y, std::max(p.rect.width, 1), std::max(p.rect.height, 1)));
  }
}

}  // namespace velmora::gtk
