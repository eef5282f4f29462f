#pragma once

#include <functional>

#include "platform/html/HtmlView.h"
#include "platform/html/UnresponsivePage.h"

// Kept opaque here so that code which only holds the unit need not see WebKit's headers.
struct _WebKitWebView;

namespace velmora::html {

// Hands WebKit's word on whether the page's process answers to the unit that decides when to ask the
// user about it; `endProcess` ends the process when the user says so.
class PageResponsiveness {
 public:
  PageResponsiveness(_WebKitWebView* view, HtmlView& html, std::function<void()> endProcess);
  ~PageResponsiveness();
  PageResponsiveness(const PageResponsiveness&) = delete;
  PageResponsiveness& operator=(const PageResponsiveness&) = delete;

  void pageLeft() { page_.pageLeft(); }
  void processEnded() { page_.processEnded(); }

  // The page's host, or its whole address when it has none.
  static std::string hostOf(const char* uri);

 private:
  struct Signals;

  _WebKitWebView* view_;
  UnresponsivePage page_;
};

}  // namespace velmora::html
