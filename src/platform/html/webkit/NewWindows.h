#pragma once

#include <string>

#include "platform/html/webkit/LinkMenu.h"
#include "platform/html/webkit/LoadVerdict.h"
#include "platform/html/webkit/OtherProgramLinks.h"

// Kept opaque here so that code which only holds the unit need not see WebKit's headers.
struct _WebKitWebView;
struct _WebKitURIRequest;

namespace velmora::html {

// The view has no second window: a new window that the user asked for (a click on a link for one,
// the link menu's entry) loads in this view, and a pop-up that no click or key press caused stays
// blocked. A link for another program is handed on instead.
class NewWindows {
 public:
  NewWindows(_WebKitWebView* view, ViewLoads& loads, OtherProgramLinks& otherPrograms);
  ~NewWindows();
  NewWindows(const NewWindows&) = delete;
  NewWindows& operator=(const NewWindows&) = delete;

 private:
  struct Signals;

  void openHere(_WebKitURIRequest* request);

  _WebKitWebView* view_;
  ViewLoads& loads_;
  OtherProgramLinks& otherPrograms_;
  LinkMenu menu_;
};

}  // namespace velmora::html
