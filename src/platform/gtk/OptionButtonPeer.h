#pragma once

#include <gtkmm/radiobutton.h>

#include "platform/forms/OptionButton.h"
#include "platform/gtk/WidgetPeer.h"

namespace velmora::gtk {

// An option button: a radio mark with its caption. The runtime owns the group rule, so each mark
// sits in a group of its own with a hidden partner that holds the "none" state; that lets the
// runtime clear a mark, which a lone GTK radio button refuses.
class OptionButtonPeer : public WidgetPeer {
 public:
  OptionButtonPeer(FormWindow& window, forms::OptionButton& option);

  Gtk::RadioButton* radio() const { return radio_; }
  bool captionShown() const { return captionShown_; }

 protected:
  void syncOwn(forms::Property what) override;
  std::string css() const override;

 private:
  void showValue();
  void showCaption();

  forms::OptionButton& control_;
  Gtk::RadioButton none_;
  Gtk::RadioButton* radio_;
  bool showing_ = false;
  bool captionShown_ = false;
};

}  // namespace velmora::gtk
