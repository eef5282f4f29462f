#pragma once

#include <functional>
#include <string>

#include "platform/html/webkit/GuardedCallback.h"

// Kept opaque here so that code which only holds the menu need not see WebKit's headers.
struct _WebKitWebView;
struct _WebKitContextMenu;
struct _WebKitHitTestResult;

namespace velmora::html {

// The view's own context menu sends "Open Link in New Window" as a window request without a user
// gesture, like a pop-up's, which the view blocks. Over a link, that entry is replaced by one with
// the same wording that opens the link in this view.
class LinkMenu {
 public:
  // `openHere` is called with the link's address when the user chooses the entry.
  LinkMenu(_WebKitWebView* view, std::function<void(const std::string& uri)> openHere);
  ~LinkMenu();
  LinkMenu(const LinkMenu&) = delete;
  LinkMenu& operator=(const LinkMenu&) = delete;

 private:
  struct Signals;

  void rewrite(_WebKitContextMenu* menu, _WebKitHitTestResult* hit);

  _WebKitWebView* view_;
  std::function<void(const std::string&)> openHere_;
  Lifetime lifetime_;  // a menu item may be chosen after the view has gone
  unsigned long handler_ = 0;
};

}  // namespace velmora::html
