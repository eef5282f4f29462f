#pragma once

#include <cstdint>
#include <functional>

#include "platform/html/webkit/GuardedCallback.h"
#include "platform/html/webkit/LoadVerdict.h"
#include "platform/html/webkit/LoopCall.h"

// Kept opaque here so that code which only holds the watchdog need not see WebKit's headers.
struct _WebKitWebView;
struct _GCancellable;

namespace velmora::html {

// Watches each load the view asks for until the web process starts it. A page whose script holds
// its process (an endless loop, a dialog opened again and again) would keep the view on it: the
// watchdog then has the process replaced and the load asked for again in a fresh one.
//
// With each request it sends a ping that only the process's main thread answers. If the load has
// not started after a short grace, a process that has not answered the ping is held and is
// replaced; one that answered but still does not load is replaced as soon as WebKit calls it
// unresponsive.
class PageWatchdog {
 public:
  // The view's replaceWebProcess is called when the process must go; it ends with replaceProcess().
  PageWatchdog(_WebKitWebView* view, _GCancellable* cancellable, ViewLoads& loads);
  ~PageWatchdog();
  PageWatchdog(const PageWatchdog&) = delete;
  PageWatchdog& operator=(const PageWatchdog&) = delete;

  // A load is asked for: `load` asks WebKit for it now, and again in a fresh process if need be.
  void watch(std::function<void()> load);
  // The web process has started a load: whatever was asked for has been answered.
  void loadStarted();
  // Nothing waits any more for a load to start (the caller stopped it).
  void standDown();
  // The web process ended by itself.
  void processEnded();
  // The page holds the requested navigation back: its process is replaced from the loop.
  void replaceSoon();
  // Ends the web process and asks for the waiting load again in a fresh one.
  void replaceProcess();

  // A load has been asked for and has not started yet.
  bool pending() const { return pending_; }

 private:
  struct Signals;

  void arm();
  void graceOver();
  void replacementDue();
  void responsivenessChanged();

  _WebKitWebView* view_;
  _GCancellable* cancellable_;
  ViewLoads& loads_;
  Lifetime lifetime_;  // pings may be answered after the watchdog has gone
  unsigned long responsivenessHandler_ = 0;

  bool pending_ = false;
  std::function<void()> retry_;  // asks for the waiting load again
  std::uint64_t pingSeq_ = 0;
  std::uint64_t answeredPing_ = 0;  // the latest ping the web process answered
  bool processRunning_ = false;  // a web process has started a load and has not ended since
  bool pingJudges_ = false;      // whether the latest ping tells a held process
  bool awaitingVerdict_ = false;  // waiting for WebKit to call the web process unresponsive
  LoopCall grace_{[this] { graceOver(); }};
  LoopCall replacement_{[this] { replacementDue(); }};
};

}  // namespace velmora::html
