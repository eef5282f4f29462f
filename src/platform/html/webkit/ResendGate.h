#pragma once

#include <cstdint>
#include <functional>
#include <set>

#include "platform/html/HtmlView.h"
#include "platform/html/webkit/LoadVerdict.h"

// Kept opaque here so that code which only holds the gate need not see WebKit's headers.
struct _WebKitWebView;
struct _WebKitPolicyDecision;
struct _WebKitBackForwardListItem;

namespace velmora::html {

// Reloading a page that a form's data brought, or going back or forward onto one, would send the
// data again: a second order, a second payment. The navigation waits until the user has said yes
// through the view's desk; on no it is dropped, and the page stays. A step through the history that
// the view takes is asked about before it is taken, so that on no the place in the history stays
// as well. The gate remembers the history entries that a form's data brought for as long as the
// history holds them.
class ResendGate {
 public:
  ResendGate(_WebKitWebView* view, HtmlView& questions, ViewLoads& loads);
  ~ResendGate();
  ResendGate(const ResendGate&) = delete;
  ResendGate& operator=(const ResendGate&) = delete;

  // Takes a step back or forward through the history: at once, or, when the page it leads to was a
  // form's answer, once the user has agreed to send the data again.
  void step(bool back);
  // The view's policy decision for a navigation: true when the gate holds it for a question.
  bool decide(_WebKitPolicyDecision* decision);
  // How many history entries the gate remembers now.
  std::size_t remembered() const { return posted_.size(); }

 private:
  struct Signals;

  void loadChanged(int event);
  void forget(_WebKitBackForwardListItem* item);
  // Asks whether to send again to the address; `go` runs on yes, and only if nothing newer waits.
  void ask(const char* uri, std::function<void()> go, std::function<void()> refuse);

  _WebKitWebView* view_;
  HtmlView& questions_;
  ViewLoads& loads_;
  std::uint64_t asked_ = 0;  // the latest navigation held for a question; older answers are void
  bool agreed_ = false;  // the step the user agreed to may send its data
  std::string postedUri_;  // where the latest navigation sent a form's data
  std::set<_WebKitBackForwardListItem*> posted_;  // history entries that a form's data brought
};

}  // namespace velmora::html
