#pragma once

#include <memory>

#include <atk/atk.h>

#include "platform/forms/Peers.h"
#include "platform/gtk/Geometry.h"

namespace velmora::gtk {

class ControlAccessible;
class FormWindow;

// The peer of a control that the form's canvas draws (picture box, label, frame, line): a change
// redraws the area the control covered before and covers now, and tells assistive technology.
class WindowlessPeer : public forms::ControlPeer {
 public:
  WindowlessPeer(FormWindow& window, forms::Control& control);
  ~WindowlessPeer() override;

  void sync(forms::Property what) override;
  void repaintNow() override;

  // The control's accessibility object, made when assistive technology first asks for it; null
  // for a control that is not drawn by the canvas.
  static AtkObject* accessibleOf(const forms::Control& control);
  // The canvas came on or went off the screen, and the control with it.
  void canvasMappedOrUnmapped();

 private:
  FormWindow& window_;
  forms::Control& control_;
  PixelRect drawn_;
  std::unique_ptr<ControlAccessible> accessible_;
};

}  // namespace velmora::gtk
