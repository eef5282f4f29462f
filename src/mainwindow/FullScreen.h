#pragma once

#include "platform/forms/Form.h"
#include "platform/html/HtmlView.h"

namespace velmora::mainwindow {

// The page alone, filling the screen, with the skinned frame hidden: at the user's request (F11)
// or at the page's own (a video's). Leaving gives the window back as it was, in its place and size
// with its skin.
class FullScreen {
 public:
  FullScreen(forms::Form& window, html::HtmlView& view);

  bool active() const { return window_.shownAlone() != nullptr; }
  // Does nothing while no page is shown.
  void enter();
  // A page that asked for full screen is asked to leave it too, as its own exit would.
  void leave();
  void toggle();

 private:
  void pageRequested(bool enter);

  forms::Form& window_;
  html::HtmlView& view_;
  bool byPage_ = false;
};

}  // namespace velmora::mainwindow
