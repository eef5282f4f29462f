#pragma once

#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include "platform/forms/CommandButton.h"
#include "platform/gtk/WidgetPeer.h"

namespace velmora::gtk {

// A push button. Its caption's access key is a GTK mnemonic; in the graphical style its face shows
// the control's BackColor. Whether a push counts is the runtime's decision.
class CommandButtonPeer : public WidgetPeer {
 public:
  CommandButtonPeer(FormWindow& window, forms::CommandButton& button);

  Gtk::Button* button() const { return button_; }
  Gtk::Label* label() const { return label_; }

 protected:
  void syncOwn(forms::Property what) override;
  std::string css() const override;

 private:
  forms::CommandButton& control_;
  Gtk::Button* button_;
  Gtk::Label* label_;
};

}  // namespace velmora::gtk
