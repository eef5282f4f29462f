#pragma once

#include "platform/html/HtmlView.h"

// Kept opaque here so that code which only holds the gate need not see WebKit's headers.
struct _WebKitWebView;
struct _WebKitPermissionRequest;

namespace velmora::html {

// Puts the page's requests to use the location, notifications, camera and microphone and the
// like to the user through the view's desk, which queues them behind one another and refuses what
// does not fit in its queue. A request that WebKit decides itself without a question (pointer lock,
// installing media plug-ins) keeps WebKit's way. A request whose page is no longer shown when its
// turn comes is refused without a question.
class PermissionGate {
 public:
  PermissionGate(_WebKitWebView* view, HtmlView& questions);
  ~PermissionGate();
  PermissionGate(const PermissionGate&) = delete;
  PermissionGate& operator=(const PermissionGate&) = delete;

 private:
  struct Signals;
  struct Waiting;

  bool arrived(_WebKitPermissionRequest* request);

  _WebKitWebView* view_;
  HtmlView& questions_;
  unsigned long handler_ = 0;
};

}  // namespace velmora::html
