#pragma once

#include "platform/forms/Peers.h"
#include "platform/gtk/Geometry.h"

namespace velmora::gtk {

class FormWindow;

// The peer of a control that the form's canvas draws (picture box, label, frame, line): a change
// redraws the area the control covered before and covers now.
class WindowlessPeer : public forms::ControlPeer {
 public:
  WindowlessPeer(FormWindow& window, forms::Control& control);
  ~WindowlessPeer() override;

  void sync(forms::Property what) override;
  void repaintNow() override;

 private:
  FormWindow& window_;
  forms::Control& control_;
  PixelRect drawn_;
};

}  // namespace velmora::gtk
