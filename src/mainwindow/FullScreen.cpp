/*
 * Switches between the normal skinned window and the page view shown alone, on the user's request
 * or the page's. byPage_ records that the page asked, so that leaving can tell the page as well.
 */
#include "mainwindow/FullScreen.h"

namespace velmora::mainwindow {

FullScreen::FullScreen(forms::Form& window, html::HtmlView& view) : window_(window), view_(view) {
  view_.onFullScreenRequest = [this](bool enter) { pageRequested(enter); };
}

void FullScreen::enter() {
  if (!view_.Visible()) return;
  window_.showAlone(&view_);
}

void FullScreen::leave() {
  if (byPage_) {
    byPage_ = false;
    view_.LeaveFullScreen();
  }
  window_.showAlone(nullptr);
}

void FullScreen::toggle() {
  if (active())
    leave();
  else
    enter();
}

void FullScreen::pageRequested(bool enter) {
  if (!enter) {
    byPage_ = false;
    window_.showAlone(nullptr);
    return;
  }
  byPage_ = true;
  window_.showAlone(&view_);
}

}  // namespace velmora::mainwindow
