#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtkmm/cssprovider.h>
#include <gtkmm/widget.h>

#include "platform/forms/Control.h"
#include "platform/forms/Peers.h"

namespace velmora::gtk {

class FormWindow;

// The peer of a control that is a GTK widget of its own, placed in the client area above the
// canvas. This part mirrors what every such control has: place, visibility, Enabled, tooltip,
// colours and font; each kind adds its own content.
class WidgetPeer : public forms::ControlPeer {
 public:
  WidgetPeer(FormWindow& window, forms::Control& control);
  ~WidgetPeer() override;

  void sync(forms::Property what) override;
  void repaintNow() override;
  void setFocus() override;
  // Puts the name and the label the runtime describes for the control on its widget's
  // accessibility object; the widget's own name stays where the control has neither.
  void describeForAssistiveTechnology();

  // The placed widget, and the one inside it that takes the focus and the look.
  Gtk::Widget* widget() const { return outer_; }
  Gtk::Widget* innerWidget() const { return inner_; }

 protected:
  // The widget this peer owns: outer is placed, inner takes focus and CSS (often the same one).
  void setWidget(std::unique_ptr<Gtk::Widget> outer, Gtk::Widget& inner);
  // A widget made and owned elsewhere (the HTML view's).
  void setForeignWidget(Gtk::Widget& widget);
  // Takes the widget out of the form; it is deleted once the current event is over.
  void removeWidget();
  // Puts the control's whole state into the widget; subclasses call it once their widget is set.
  void showState();
  // Signal connections that must end with the widget.
  void keep(sigc::connection c) { connections_.push_back(c); }

  virtual void syncOwn(forms::Property) {}
  // Builds and applies the style sheet again (after a change that css() depends on).
  void restyle();
  // The widget's style sheet: sizes that let it fill small rectangles, colours, font.
  virtual std::string css() const { return {}; }

  // CSS declarations for the control's colours and font; system colours leave the theme's.
  std::string backgroundDeclaration() const;
  std::string colorDeclaration() const;
  std::string fontDeclaration() const;

  FormWindow& window_;
  forms::Control& control_;

 private:
  void applyCss();
  void place();
  void showVisibility();
  void showSensitivity();
  void showToolTip();

  std::unique_ptr<Gtk::Widget> owned_;
  Gtk::Widget* outer_ = nullptr;
  Gtk::Widget* inner_ = nullptr;
  bool foreign_ = false;
  Glib::RefPtr<Gtk::CssProvider> css_;
  std::vector<sigc::connection> connections_;
};

}  // namespace velmora::gtk
