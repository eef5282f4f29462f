#include "app/DownloadFeedback.h"

namespace velmora::app {

DownloadFeedback::DownloadFeedback(forms::Application& app, forms::Form& window, html::HtmlView& view)
    : app_(app), window_(window), view_(view) {}

std::string DownloadFeedback::progressCaption(const html::DownloadReport& report) {
  std::string caption = "Velmora  -  Herunterladen: " + report.name;
  if (report.totalBytes > 0)
    caption += "  " + std::to_string(report.receivedBytes * 100 / report.totalBytes) + " %";
  else
    caption += "  " + std::to_string(report.receivedBytes / 1024) + " kB";
  return caption;
}

std::string DownloadFeedback::endMessage(const html::DownloadReport& report) {
  if (report.state == html::DownloadReport::State::Finished) return "Download gespeichert:\n" + report.path;
  std::string message = "Download fehlgeschlagen";
  if (!report.name.empty()) message += ": " + report.name;
  if (!report.reason.empty()) message += "\n" + report.reason;
  return message;
}

void DownloadFeedback::report(const html::DownloadReport& report) {
  using State = html::DownloadReport::State;
  switch (report.state) {
    case State::Started:
    case State::Progressed:
      running_.insert(report.id);
      showProgress(report);
      break;
    case State::Finished:
    case State::Failed:
      running_.erase(report.id);
      if (running_.empty()) restoreCaption();
      app_.MsgBox(endMessage(report));
      break;
  }
}

void DownloadFeedback::showProgress(const html::DownloadReport& report) {
  // While a page loads, the caption is the loading page's.
  if (view_.Busy()) return;
  if (written_.empty() || window_.Caption() != written_) before_ = window_.Caption();
  written_ = progressCaption(report);
  window_.setCaption(written_);
}

void DownloadFeedback::restoreCaption() {
  // Only a caption this unit wrote is taken back; anything written since stays.
  if (!written_.empty() && window_.Caption() == written_) window_.setCaption(before_);
  written_.clear();
}

}  // namespace velmora::app
