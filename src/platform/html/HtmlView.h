#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/forms/ForeignControl.h"

namespace velmora::html {

// What the view reports about one download. Downloads run beside the page: they are not
// navigations, so they raise no page events and leave the history as it was.
struct DownloadReport {
  enum class State { Started, Progressed, Finished, Failed };
  State state = State::Started;
  std::uint64_t id = 0;          // the same in every report of one download
  std::string name;              // the file's name in the download folder (made safe)
  std::int64_t receivedBytes = 0;
  std::int64_t totalBytes = 0;   // 0 while the server has not said
  std::string path;              // Finished: where the whole file now is
  std::string reason;            // Failed: why, for the user
};

// The embedded HTML view as the main window uses it. Commands start work and return at once; the
// page events report the outcome later, from the loop, never inside a handler of the window. A
// command that the view rejects throws basic::RuntimeError (a failure of that call).
class HtmlView : public forms::ForeignControl {
 public:
  HtmlView(forms::Form& form, std::string name) : forms::ForeignControl(form, std::move(name)) {}

  virtual void Navigate(const std::string& address) = 0;
  virtual void GoBack() = 0;
  virtual void GoForward() = 0;
  virtual void GoHome() = 0;
  virtual void Refresh() = 0;
  virtual void Stop() = 0;

  // Title of the current page; empty when it has none.
  virtual std::string LocationName() const = 0;
  // Address of the current page; empty when there is none.
  virtual std::string LocationURL() const = 0;
  virtual bool Busy() const = 0;

  // The page's zoom factor, 1 for 100 %. Zooming in and out moves through the steps that common
  // browsers use, from 25 % to 500 %; it stays at either end.
  double Zoom() const { return zoom_; }
  void ZoomIn();
  void ZoomOut();
  void ResetZoom();

  // Raised once the new location and title are current: after each committed navigation (possibly
  // once per frame), and when a document has finished loading.
  std::function<void()> onNavigateComplete2;
  std::function<void()> onDocumentComplete;
  // Raised as a download starts, progresses and ends.
  std::function<void(const DownloadReport&)> onDownload;
  // Raised when the page's process ended by itself (a crash): the view has gone to the cancelled
  // page without a navigation of its own, and DocumentComplete follows.
  std::function<void()> onPageProcessGone;
  // Raised, from the loop, for a link the view leaves to another program: a mailto: link, or one whose
  // scheme the view does not load itself (tel:, magnet:, an application's own). The page stays.
  std::function<void(const std::string& address)> onLinkForOtherProgram;

 protected:
  // Shows the page at the zoom factor.
  virtual void applyZoom(double factor) = 0;
  void raiseNavigateComplete2();
  void raiseDocumentComplete();
  void raiseDownload(const DownloadReport& report);
  void raisePageProcessGone();
  void raiseLinkForOtherProgram(const std::string& address);

 private:
  void zoomTo(double factor);
  double zoom_ = 1.0;
};

}  // namespace velmora::html
