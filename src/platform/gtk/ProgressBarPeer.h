#pragma once

#include <gtkmm/progressbar.h>

#include "platform/forms/ProgressBar.h"
#include "platform/gtk/WidgetPeer.h"

namespace velmora::gtk {

// A progress bar filled to (Value - Min) / (Max - Min), kept within empty and full.
class ProgressBarPeer : public WidgetPeer {
 public:
  ProgressBarPeer(FormWindow& window, forms::ProgressBar& bar);

  Gtk::ProgressBar* bar() const { return bar_; }
  static double fraction(float min, float max, float value);

 protected:
  void syncOwn(forms::Property what) override;
  std::string css() const override;

 private:
  forms::ProgressBar& control_;
  Gtk::ProgressBar* bar_;
};

}  // namespace velmora::gtk
