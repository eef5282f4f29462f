#pragma once

#include <functional>
#include <string>

#include "platform/html/webkit/GuardedCallback.h"

// Kept opaque here so that code which only holds the unit need not see WebKit's headers.
struct _WebKitWebView;
struct _WebKitPolicyDecision;

namespace velmora::html {

// Keeps the view from loading links it cannot show, mailto: and the schemes of other programs
// (tel:, magnet:, an application's own): their navigation is refused before it starts, so the page
// stays and no failure page follows, and the link is handed on from the loop. A link the user
// clicked is always handed on; of the links a page follows by itself (a script, a redirect, a frame)
// only the first per page is, so that a page cannot raise one question after another.
class OtherProgramLinks {
 public:
  // `handOn` is called from the loop with the link's address.
  OtherProgramLinks(_WebKitWebView* view, std::function<void(const std::string& address)> handOn);
  ~OtherProgramLinks();
  OtherProgramLinks(const OtherProgramLinks&) = delete;
  OtherProgramLinks& operator=(const OtherProgramLinks&) = delete;

  // Whether the address is such a link; the view's own commands hand it on at once instead of loading it.
  static bool isForOtherProgram(const std::string& address);
  // Hands the address on from the loop.
  void handOn(const std::string& address);
  // A new page may follow one link by itself again.
  void newPage() { unaskedHandedOn_ = false; }

 private:
  struct Signals;

  bool decide(_WebKitPolicyDecision* decision, int type);

  _WebKitWebView* view_;
  std::function<void(const std::string&)> handOn_;
  Lifetime lifetime_;
  unsigned long handler_ = 0;
  bool unaskedHandedOn_ = false;  // the page has followed one such link without a click
};

}  // namespace velmora::html
