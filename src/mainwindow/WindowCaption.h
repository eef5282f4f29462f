#pragma once

#include <functional>
#include <string>

#include "platform/forms/Form.h"

namespace velmora::mainwindow {

// What the caption shows before a page's title or a download's progress.
inline constexpr const char* kCaptionPrefix = "Velmora  -  ";

// Decides what the main window's caption shows, and is the only writer of it after the window's
// first caption: the page's title once a page is shown, "Loading Site..." while the busy indicator
// runs, and, while a download runs and no page is loading, how far the download has come. When
// the last download ends, the caption is the page's again.
class WindowCaption {
 public:
  // `pageLoading` tells whether a page is loading now; a loading page's caption is never covered.
  WindowCaption(forms::Form& window, std::function<bool()> pageLoading);

  // The page's title, after the application title.
  void showPageTitle(const std::string& title);
  void showLoading();
  // A download's progress, after the application title; shown unless a page is loading.
  void showDownload(const std::string& progress);
  // No download runs any more.
  void endDownloads();

 private:
  void showPage(const std::string& caption);

  forms::Form& window_;
  std::function<bool()> pageLoading_;
  bool downloadShown_ = false;  // the caption tells a download's progress
  std::string covered_;         // what it showed before the download's progress covered it
};

}  // namespace velmora::mainwindow
