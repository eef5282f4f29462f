#pragma once

#include <cstdint>
#include <map>

#include "platform/html/HtmlView.h"
#include "platform/html/webkit/GuardedCallback.h"

// Kept opaque here so that code which only holds the hand-off need not see WebKit's headers.
struct _WebKitWebView;
struct _WebKitDownload;
struct _WebKitPolicyDecision;

namespace velmora::html {

class DownloadSaver;

// Hands what one view cannot show to the download folder: a main-frame response of a type WebKit
// cannot display, or one the server marks as an attachment, becomes a download, and every
// download of the view is saved by a DownloadSaver. Each step is reported from the loop, outside
// WebKit's signals, since the window may open a message box for it.
class DownloadHandOff {
 public:
  DownloadHandOff(_WebKitWebView* view, HtmlView& reports);
  // Nothing more is reported, and running downloads end with their files removed.
  ~DownloadHandOff();
  DownloadHandOff(const DownloadHandOff&) = delete;
  DownloadHandOff& operator=(const DownloadHandOff&) = delete;

  // The view's policy decision for a response: true when it becomes a download.
  static bool decide(_WebKitPolicyDecision* decision, int type);

 private:
  struct Signals;

  void started(_WebKitDownload* download);

  _WebKitWebView* view_;
  HtmlView& reports_;
  Lifetime lifetime_;
  std::uint64_t seq_ = 0;
  std::map<std::uint64_t, DownloadSaver*> running_;
};

}  // namespace velmora::html
