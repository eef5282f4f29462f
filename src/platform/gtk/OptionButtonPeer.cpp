#include "platform/gtk/OptionButtonPeer.h"

#include <atk/atk.h>

#include "platform/gtk/Geometry.h"

namespace velmora::gtk {

using namespace forms;

OptionButtonPeer::OptionButtonPeer(FormWindow& window, OptionButton& option)
    : WidgetPeer(window, option), control_(option) {
  auto group = none_.get_group();
  auto widget = std::make_unique<Gtk::RadioButton>(group);
  radio_ = widget.get();
  setWidget(std::move(widget), *radio_);
  keep(radio_->signal_toggled().connect([this] {
    if (showing_ || !radio_->get_active()) return;
    control_.userSelected();
    // The runtime may refuse the choice; the mark then shows what the runtime holds.
    if (!control_.Value()) showValue();
  }));
  showState();
  showCaption();
  showValue();
  // GTK's radio accessible, asked for its relations the first time, takes out the group relation
  // it expects to be there, and ATK complains loudly when there is none: one in place beforehand
  // makes that first removal a real one. GTK puts the group back in.
  AtkObject* accessible = gtk_widget_get_accessible(GTK_WIDGET(radio_->gobj()));
  atk_object_add_relationship(accessible, ATK_RELATION_MEMBER_OF, accessible);
}

void OptionButtonPeer::syncOwn(Property what) {
  switch (what) {
    case Property::Value:
      showValue();
      break;
    case Property::Caption:
    case Property::Geometry:
    case Property::Font:
      showCaption();
      break;
    default:
      break;
  }
}

void OptionButtonPeer::showValue() {
  showing_ = true;
  if (control_.Value())
    radio_->set_active(true);
  else
    none_.set_active(true);
  showing_ = false;
}

void OptionButtonPeer::showCaption() {
  // The caption shows only when it fits beside the mark; a narrow option button is just its mark.
  radio_->set_label(control_.Caption());
  radio_->set_use_underline(false);
  int minimum = 0, natural = 0;
  radio_->get_preferred_width(minimum, natural);
  const int width = toPixels(control_.absoluteLeft() + control_.Width()) - toPixels(control_.absoluteLeft());
  captionShown_ = !control_.Caption().empty() && natural <= width;
  if (!captionShown_ && radio_->get_child()) radio_->remove();
}

std::string OptionButtonPeer::css() const {
  return "radiobutton { min-height: 0; min-width: 0; transition: none; padding: 0; " + backgroundDeclaration() + colorDeclaration() +
         fontDeclaration() + "} radiobutton radio { min-width: 11px; min-height: 11px; margin: 0 2px 0 0; padding: 0; transition: none; }";
}

}  // namespace velmora::gtk
