#pragma once

#include <string>

// Kept opaque here so that code which only holds the unit need not see WebKit's headers.
struct _WebKitWebView;

namespace velmora::html {

// A main-frame load that the network layer cancels by itself before any answer is tried once more.
// It happens when a host is asked again right after its certificate was refused: the new request
// can be given the connection that is being torn down, and ends with it, cancelled, though nobody
// cancelled it. The view's own cancellations (Stop, a newer request) never reach here, since the view
// ends only the newest request's failure on the cancelled page, and that is when it asks.
class DroppedLoadRetry {
 public:
  explicit DroppedLoadRetry(_WebKitWebView* view);
  ~DroppedLoadRetry();
  DroppedLoadRetry(const DroppedLoadRetry&) = delete;
  DroppedLoadRetry& operator=(const DroppedLoadRetry&) = delete;

  // A new request starts: one that this unit made has had its one more try.
  void newRequest();
  // The newest request failed before it showed anything: the address to load once more, or empty.
  std::string instead();

 private:
  struct Signals;

  _WebKitWebView* view_;
  unsigned long startedHandler_ = 0;
  unsigned long failedHandler_ = 0;
  std::string dropped_;    // the load that the network layer cancelled, asking for this
  bool retrying_ = false;  // the request about to start is this unit's own
  bool retried_ = false;   // the current request is this unit's own: it is not tried again
};

}  // namespace velmora::html
