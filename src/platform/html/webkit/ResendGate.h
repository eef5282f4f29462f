#pragma once

#include <functional>
#include <set>
#include <string>

#include "platform/html/webkit/GuardedCallback.h"
#include "platform/html/webkit/LoopCall.h"

// Kept opaque here so that code which only holds the gate need not see WebKit's headers.
struct _WebKitWebView;
struct _WebKitPolicyDecision;
struct _WebKitBackForwardListItem;

namespace velmora::html {

// Reloading a page that a form's data brought, or going back or forward onto one, would send the
// data again: a second order, a second payment. The navigation waits until the user has said yes;
// on no it is dropped, and the page stays. A step through the history that the view takes is
// asked about before it is taken, so that on no the place in the history stays as well.
class ResendGate {
 public:
  // `ask` is given the address the data would go to; `dropped` is told when the navigation is not
  // taken.
  ResendGate(_WebKitWebView* view, std::function<bool(const std::string& uri)> ask, std::function<void()> dropped);
  ~ResendGate();
  ResendGate(const ResendGate&) = delete;
  ResendGate& operator=(const ResendGate&) = delete;

  // Takes a step through the history onto `target` with `go`: at once, or, when the target's page
  // was a form's answer, once the user has agreed to send the data again.
  void step(_WebKitBackForwardListItem* target, std::function<void()> go);

 private:
  struct Signals;

  bool decide(_WebKitPolicyDecision* decision);
  void loadChanged(int event);
  void askNow();
  void forgetWaiting();

  _WebKitWebView* view_;
  std::function<bool(const std::string&)> ask_;
  std::function<void()> dropped_;
  _WebKitPolicyDecision* waiting_ = nullptr;  // the navigation that waits for the answer
  std::string waitingUri_;
  std::function<void()> waitingStep_;  // a step through the history that waits for the answer
  bool agreed_ = false;  // the step the user agreed to may send its data
  std::string postedUri_;  // where the latest navigation sent a form's data
  std::set<_WebKitBackForwardListItem*> posted_;  // history entries that a form's data brought
  bool asking_ = false;
  Lifetime lifetime_;  // the question waits for the user in a loop of its own
  LoopCall question_{[this] { askNow(); }};
};

}  // namespace velmora::html
