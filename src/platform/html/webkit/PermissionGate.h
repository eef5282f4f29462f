#pragma once

#include <deque>
#include <functional>
#include <memory>

#include "platform/html/PageQuestions.h"
#include "platform/html/webkit/GuardedCallback.h"
#include "platform/html/webkit/LoopCall.h"

// Kept opaque here so that code which only holds the gate need not see WebKit's headers.
struct _WebKitWebView;
struct _WebKitPermissionRequest;

namespace velmora::html {

// Puts the page's requests to use the location, notifications, camera and microphone and the
// like to the user, one at a time and from the loop. A request that WebKit decides itself without
// a question (pointer lock, installing media plug-ins) keeps WebKit's way. A request whose page
// is no longer shown when its turn comes is refused without a question.
class PermissionGate {
 public:
  PermissionGate(_WebKitWebView* view, std::function<bool(const PermissionRequest&)> ask);
  ~PermissionGate();
  PermissionGate(const PermissionGate&) = delete;
  PermissionGate& operator=(const PermissionGate&) = delete;

 private:
  struct Signals;
  struct Waiting;

  bool arrived(_WebKitPermissionRequest* request);
  void askNext();

  _WebKitWebView* view_;
  std::function<bool(const PermissionRequest&)> ask_;
  unsigned long handler_ = 0;
  std::deque<std::unique_ptr<Waiting>> waiting_;
  bool asking_ = false;
  Lifetime lifetime_;  // each question waits for the user in a loop of its own
  LoopCall next_{[this] { askNext(); }};
};

}  // namespace velmora::html
