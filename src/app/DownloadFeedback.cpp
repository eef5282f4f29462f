/*
 * Turns the view's download reports into caption text while downloads run and into a message box
 * when each one ends. report keeps the ids of unfinished downloads in a set, so the caption goes
 * back to the page only after the last one ends.
 */
#include "app/DownloadFeedback.h"

namespace velmora::app {

DownloadFeedback::DownloadFeedback(forms::Application& app, mainwindow::WindowCaption& caption)
    : app_(app), caption_(caption) {}

std::string DownloadFeedback::progressText(const html::DownloadReport& report) {
  std::string text = "Herunterladen: " + report.name;
  // With a known size the share is shown in percent: 512 of 2048 bytes gives 25 %. With no total,
  // whole kB are shown: 3000 bytes gives 2 kB.
  if (report.totalBytes > 0)
    text += "  " + std::to_string(report.receivedBytes * 100 / report.totalBytes) + " %";
  else
    text += "  " + std::to_string(report.receivedBytes / 1024) + " kB";
  return text;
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
      // Inserting on every progress report also counts a download whose Started report never came;
      // an id that is already there stays once.
      running_.insert(report.id);
      caption_.showDownload(progressText(report));
      break;
    case State::Finished:
    case State::Failed:
      running_.erase(report.id);
      if (running_.empty()) caption_.endDownloads();
      app_.MsgBox(endMessage(report));
      break;
  }
}

}  // namespace velmora::app
