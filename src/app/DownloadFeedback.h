#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "platform/forms/Application.h"
#include "platform/forms/Form.h"
#include "platform/html/HtmlView.h"

namespace velmora::app {

// Shows the view's downloads to the user in the main window's own way: while a download runs and
// no page is loading, the window's caption tells how far it has come; when it ends, a message box
// says where the file went or why it failed, and the caption is what it was before.
class DownloadFeedback {
 public:
  DownloadFeedback(forms::Application& app, forms::Form& window, html::HtmlView& view);

  void report(const html::DownloadReport& report);
  // How many downloads have started and not ended.
  std::size_t running() const { return running_.size(); }

  static std::string progressCaption(const html::DownloadReport& report);
  static std::string endMessage(const html::DownloadReport& report);

 private:
  void showProgress(const html::DownloadReport& report);
  void restoreCaption();

  forms::Application& app_;
  forms::Form& window_;
  html::HtmlView& view_;
  std::set<std::uint64_t> running_;
  std::string before_;   // the caption before this unit wrote its first one
  std::string written_;  // the caption this unit wrote last; empty when it has written none
};

}  // namespace velmora::app
