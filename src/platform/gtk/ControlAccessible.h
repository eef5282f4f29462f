#pragma once

#include <atk/atk.h>

#include <string>

#include "platform/forms/Control.h"

namespace velmora::gtk {

class FormWindow;

// The accessibility object (ATK) of a control that the canvas draws: its role and name follow the
// runtime's description, its states and screen extents the control's model, and a button or link
// offers the primary-button click as its action. It tells listeners when any of them changes.
// The GObject may outlive this owner (a screen reader holds references): it then reports itself
// defunct.
class ControlAccessible {
 public:
  ControlAccessible(forms::Control& control, FormWindow& window);
  ~ControlAccessible();
  ControlAccessible(const ControlAccessible&) = delete;
  ControlAccessible& operator=(const ControlAccessible&) = delete;

  AtkObject* object() const { return object_; }
  forms::Control& control() const { return control_; }

  // The control changed what assistive technology sees.
  void changed(forms::Property what);

  // For the ATK object's methods.
  const char* name();
  AtkStateSet* states() const;
  // In screen pixels; the rectangle the control draws in.
  void screenExtents(int& x, int& y, int& width, int& height) const;
  // Where the top-level window's client area lies on the screen.
  void windowOrigin(int& x, int& y) const;
  AtkObject* parent() const;
  int indexInParent() const;
  int childCount() const;
  AtkObject* child(int index) const;
  bool clickable() const;
  bool announcesChanges() const;
  // Starts the primary-button click; the press shows for a moment before the release.
  bool click();

 private:
  AtkStateSet* statesNow() const;
  void announceStates();

  forms::Control& control_;
  FormWindow& window_;
  AtkObject* object_;
  std::string name_;
  std::string reportedName_;
  AtkStateSet* reported_;
};

}  // namespace velmora::gtk
