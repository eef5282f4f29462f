/*
 * Writes the window's caption, either a page's caption or a download's progress, and remembers the
 * caption that the progress covered. endDownloads puts that caption back.
 */
#include "mainwindow/WindowCaption.h"

#include <utility>

namespace velmora::mainwindow {

WindowCaption::WindowCaption(forms::Form& window, std::function<bool()> pageLoading)
    : window_(window), pageLoading_(std::move(pageLoading)) {}

void WindowCaption::showPageTitle(const std::string& title) { showPage(std::string(kCaptionPrefix) + title); }

void WindowCaption::showLoading() { showPage("Loading Site..."); }

void WindowCaption::showPage(const std::string& caption) {
  downloadShown_ = false;
  window_.setCaption(caption);
}

void WindowCaption::showDownload(const std::string& progress) {
  if (pageLoading_()) return;
  // Only the first progress of a run saves the current caption. Later progress updates must not
  // save progress text as the caption to restore.
  if (!std::exchange(downloadShown_, true)) covered_ = window_.Caption();
  window_.setCaption(kCaptionPrefix + progress);
}

void WindowCaption::endDownloads() {
  if (std::exchange(downloadShown_, false)) window_.setCaption(covered_);
}

}  // namespace velmora::mainwindow
