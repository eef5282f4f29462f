/*
 * Shows a CommandButton as a GTK button holding a mnemonic label, hands the button to WidgetPeer,
 * reports clicks to the control, and rebuilds the label or colours as properties change. Its CSS
 * strips the theme's padding, minimum sizes and effects, and paints a plain BackColor only when
 * the button is graphical.
 */
#include "platform/gtk/CommandButtonPeer.h"

#include "platform/gtk/AccessKey.h"
#include "platform/gtk/Colors.h"

namespace velmora::gtk {

using namespace forms;

CommandButtonPeer::CommandButtonPeer(FormWindow& window, CommandButton& button)
    : WidgetPeer(window, button), control_(button) {
  auto widget = std::make_unique<Gtk::Button>();
  button_ = widget.get();
  label_ = Gtk::manage(new Gtk::Label(AccessKey::mnemonic(button.Caption()), true));
  label_->set_mnemonic_widget(*button_);
  label_->set_ellipsize(Pango::ELLIPSIZE_NONE);
  button_->add(*label_);
  label_->show();
  setWidget(std::move(widget), *button_);
  keep(button_->signal_clicked().connect([this] { control_.userPushed(); }));
  showState();
}

void CommandButtonPeer::syncOwn(Property what) {
  switch (what) {
    case Property::Caption:
      label_->set_text_with_mnemonic(AccessKey::mnemonic(control_.Caption()));
      break;
    case Property::Style:
      // The CSS depends on graphical, so a style change syncs the colours again.
      sync(Property::Colors);
      break;
    default:
      break;
  }
}

std::string CommandButtonPeer::css() const {
  std::string face;
  if (control_.graphical() && !Colors::isSystem(control_.BackColor()))
    face = "background-image: none; background-color: " + Colors::css(control_.BackColor()) + "; ";
  return "button { min-height: 0; min-width: 0; transition: none; padding: 0; border-radius: 0; box-shadow: none; text-shadow: none; " +
         face + fontDeclaration() + "}";
}

}  // namespace velmora::gtk
