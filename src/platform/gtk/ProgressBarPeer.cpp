#include "platform/gtk/ProgressBarPeer.h"

#include <algorithm>
#include <cmath>

namespace velmora::gtk {

using namespace forms;

ProgressBarPeer::ProgressBarPeer(FormWindow& window, ProgressBar& bar) : WidgetPeer(window, bar), control_(bar) {
  auto widget = std::make_unique<Gtk::ProgressBar>();
  bar_ = widget.get();
  setWidget(std::move(widget), *bar_);
  bar_->set_fraction(fraction(control_.Min(), control_.Max(), control_.Value()));
  showState();
}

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
}

std::string ProgressBarPeer::css() const {
  return "progressbar, progressbar trough, progressbar progress { min-height: 0; min-width: 0; border-radius: 0; }";
}

}  // namespace velmora::gtk
