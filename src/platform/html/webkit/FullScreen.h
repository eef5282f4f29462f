#pragma once

#include "platform/html/HtmlView.h"

// Kept opaque here so that code which only holds the unit need not see WebKit's headers.
struct _WebKitWebView;

namespace velmora::html {

// A page's own request to fill the screen (a video's), and its end: WebKit does the same to the
// window, and the window's handler hears of it.
class FullScreen {
 public:
  FullScreen(_WebKitWebView* view, HtmlView& reports);
  ~FullScreen();
  FullScreen(const FullScreen&) = delete;
  FullScreen& operator=(const FullScreen&) = delete;

  // Ends the page's full screen, as its own exit would.
  void leave();

 private:
  struct Signals;

  _WebKitWebView* view_;
  HtmlView& reports_;
};

}  // namespace velmora::html
