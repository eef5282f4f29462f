#pragma once

#include <string>

#include "platform/html/HtmlView.h"

// Kept opaque here so that code which only holds the unit need not see WebKit's headers.
struct _WebKitPolicyDecision;

namespace velmora::html {

// Keeps the view from loading links it cannot show, mailto: and the schemes of other programs
// (tel:, magnet:, an application's own): their navigation is refused before it starts, so the page
// stays and no failure page follows, and the link goes to the user through the view's desk. A link
// the user clicked is always handed on; of the links a page follows by itself (a script, a redirect,
// a frame) only the first per page is, so that a page cannot raise one question after another.
class OtherProgramLinks {
 public:
  explicit OtherProgramLinks(HtmlView& questions) : questions_(questions) {}
  OtherProgramLinks(const OtherProgramLinks&) = delete;
  OtherProgramLinks& operator=(const OtherProgramLinks&) = delete;

  // Whether the address is such a link; the view's own commands hand it on at once instead of loading it.
  static bool isForOtherProgram(const std::string& address);
  // Whether the desktop has a program for links of the scheme (without its colon).
  static bool desktopHandles(const std::string& scheme);
  // Hands the address on to the user.
  void handOn(const std::string& address);
  // The view's policy decision for a navigation or a new window: true when it was such a link.
  bool decide(_WebKitPolicyDecision* decision, int type);
  // A new page may follow one link by itself again.
  void newPage() { unaskedHandedOn_ = false; }

 private:
  HtmlView& questions_;
  bool unaskedHandedOn_ = false;  // the page has followed one such link without a click
};

}  // namespace velmora::html
