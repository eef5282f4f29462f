#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "mainwindow/WindowCaption.h"
#include "platform/forms/Application.h"
#include "platform/html/HtmlView.h"

namespace velmora::app {

// Shows the view's downloads to the user in the main window's own way: the window's caption tells
// how far a running download has come; when it ends, a message box says where the file went or
// why it failed, and once none runs the caption is the page's again.
class DownloadFeedback {
 public:
  DownloadFeedback(forms::Application& app, mainwindow::WindowCaption& caption);

  void report(const html::DownloadReport& report);
  // How many downloads have started and not ended.
  std::size_t running() const { return running_.size(); }

  // What the caption tells of a running download, after the application title.
  static std::string progressText(const html::DownloadReport& report);
  static std::string endMessage(const html::DownloadReport& report);

 private:
  forms::Application& app_;
  mainwindow::WindowCaption& caption_;
  std::set<std::uint64_t> running_;
};

}  // namespace velmora::app
