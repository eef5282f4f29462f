#pragma once

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include <atk/atk.h>
#include <gtkmm/window.h>

#include "platform/forms/Form.h"
#include "platform/forms/Peers.h"
#include "platform/gtk/Geometry.h"
#include "platform/gtk/PictureCache.h"

namespace velmora::gtk {

class Canvas;
class ClientArea;

// The peer of a form: one top-level window whose client area holds the canvas and the widget
// controls. It mirrors the form's state and reports the window's own changes (size, frame, place,
// state, close box, Enter and Esc, focus) back to the form.
class FormWindow : public forms::FormPeer {
 public:
  FormWindow(forms::Form& form, PictureCache& pictures);
  ~FormWindow() override;

  std::unique_ptr<forms::ControlPeer> createControlPeer(forms::Control& control) override;
  void sync(forms::Property what) override;
  void bringToFront() override;
  void destroy() override;

  forms::Form& form() const { return form_; }
  Gtk::Window& window() const { return *window_; }
  ClientArea& clientArea() const { return *clientArea_; }
  Canvas& canvas() const { return *canvas_; }
  PictureCache& pictures() const { return pictures_; }

  // For the control peers.
  void registerFocusable(Gtk::Widget& widget, forms::Control& control);
  void unregisterFocusable(Gtk::Widget& widget);
  // Orders the keyboard focus by the controls' TabIndex; those without one follow in form order.
  void updateFocusChain();
  // Passes a change of a container on to the controls inside it.
  void refreshDescendants(const forms::Control& container, forms::Property what);
  // Redraws that part of the client area later, or at once.
  void invalidate(const PixelRect& r);
  void paintNow(const PixelRect& r);

  // Gives the widget controls the names and labels the runtime describes for them, now that the
  // controls that label them have peers too.
  void describeWidgets();
  // The accessibility object of any control with a peer.
  AtkObject* accessibleOf(const forms::Control& control) const;

  // The widget that shows a control (the placed one), or null for a windowless control.
  Gtk::Widget* widgetOf(const forms::Control& control) const;

  // While a control's popup is open (a text box's list), it sees the window's keys before the form
  // does: Enter on a row of the list chooses the row instead of clicking the default button. A key
  // it leaves (returns false for) goes on as before. The owner's call replaces its earlier one.
  using KeyTaker = std::function<bool(GdkEventKey* event)>;
  void takeKeysFirst(const void* owner, KeyTaker taker);
  void stopTakingKeys(const void* owner);

 private:
  void applyBorderStyle();
  void applyDecorations();
  void applyIcon();
  void applyGeometry();
  void applyWindowState();
  void applyMousePointer();
  void applyShownAlone();
  void reportConfiguration();
  forms::WindowState shownState() const;
  bool onKeyPress(GdkEventKey* event);
  void onSetFocus(Gtk::Widget* widget);

  forms::Form& form_;
  PictureCache& pictures_;
  std::unique_ptr<Gtk::Window> window_;
  ClientArea* clientArea_;
  Canvas* canvas_;
  std::map<const Gtk::Widget*, forms::Control*> focusables_;
  std::vector<sigc::connection> connections_;
  GdkWindowState gdkState_ = GdkWindowState(0);
  bool destroyed_ = false;
  const void* keyTakerOwner_ = nullptr;
  KeyTaker keyTaker_;
};

}  // namespace velmora::gtk
