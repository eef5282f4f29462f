/*
 * Mirrors a forms ProgressBar in a Gtk::ProgressBar: the constructor builds the widget and sets
 * its fill, syncOwn refreshes the fill when Value or Range changes and calls restyle when Geometry
 * changes, and css sizes the bar to the control.
 */
#include "platform/gtk/ProgressBarPeer.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/gtk/Geometry.h"

namespace velmora::gtk {

using namespace forms;

ProgressBarPeer::ProgressBarPeer(FormWindow& window, ProgressBar& bar) : WidgetPeer(window, bar), control_(bar) {
  auto widget = std::make_unique<Gtk::ProgressBar>();
  // Taken before the move, since the unique_ptr is empty once setWidget has it.
  bar_ = widget.get();
  setWidget(std::move(widget), *bar_);
  bar_->set_fraction(fraction(control_.Min(), control_.Max(), control_.Value()));
  showState();
}

// Zero when Max is not above Min, the span is infinite or the result is NaN; otherwise clamped, so
// Min 0, Max 200, Value 50 gives 0.25 and Value 300 gives 1.
double ProgressBarPeer::fraction(float min, float max, float value) {
  const double span = static_cast<double>(max) - min;
  if (!(span > 0) || !std::isfinite(span)) return 0.0;
  const double f = (static_cast<double>(value) - min) / span;
  if (std::isnan(f)) return 0.0;
  return std::clamp(f, 0.0, 1.0);
}

void ProgressBarPeer::syncOwn(Property what) {
  if (what == Property::Value || what == Property::Range)
    bar_->set_fraction(fraction(control_.Min(), control_.Max(), control_.Value()));
  if (what == Property::Geometry) restyle();
}

std::string ProgressBarPeer::css() const {
  // GTK draws the trough at its own height in the middle; the classic bar fills the control.
  const PixelRect r = pixelRect(control_.absoluteLeft(), control_.absoluteTop(), control_.Width(), control_.Height());
  // Two pixels less than the control, never negative: a 20-pixel-high control gives 18px.
  const std::string height = std::to_string(std::max(r.height - 2, 0)) + "px";
  return "progressbar { min-height: 0; min-width: 0; transition: none; } "
         "progressbar trough { min-width: 0; min-height: " + height + "; border-radius: 0; } "
         "progressbar progress { min-width: 0; min-height: " + height + "; border-radius: 0; transition: none; }";
}

}  // namespace velmora::gtk
