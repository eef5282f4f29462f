#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "platform/html/HtmlView.h"

// Kept opaque here so that code which only creates the view need not see WebKit's headers.
struct _WebKitWebView;
struct _GCancellable;

namespace velmora::html {

// The HTML view on WebKitGTK. It resolves typed addresses, serves its own home and cancelled
// pages under the "velmora" scheme, and turns a navigation that fails into a navigation to the
// cancelled page. It raises the page events from the GLib main loop, never inside one of its
// commands, and only once its location and title describe the new page: NavigateComplete2 when
// the committed document's title is known (at the latest with the finished document), then
// DocumentComplete with the final title.
class WebKitHtmlView : public HtmlView {
 public:
  WebKitHtmlView(forms::Form& form, std::string name);
  ~WebKitHtmlView() override;

  void Navigate(const std::string& address) override;
  void GoBack() override;
  void GoForward() override;
  void GoHome() override;
  void Refresh() override;
  void Stop() override;

  std::string LocationName() const override { return title_; }
  std::string LocationURL() const override { return location_; }
  bool Busy() const override;

  // The WebKitWebView, as a GtkWidget*.
  void* nativeWidget() override;

 private:
  struct Signals;  // WebKit's callbacks, defined beside the implementation
  friend struct Signals;
  class CommandScope;

  enum class PageEvent { NavigateComplete2, DocumentComplete };
  // Where the main frame's current load stands.
  enum class Phase { Idle, Provisional, Committed, AwaitingTitle };

  void startLoad(const std::string& uri);
  void loadStarted();
  void loadCommitted();
  void loadFailed(bool beforeCommit, bool cancelled, const std::string& uri);
  void loadFinished();
  void titleChanged();
  void titleAnswered(std::uint64_t document, const std::string* title);
  void reportNavigation();
  void deliver(PageEvent event);
  bool deliverAndSurvive(PageEvent event);
  void raise(PageEvent event);
  void flushDeferred();

  _WebKitWebView* view_ = nullptr;
  _GCancellable* cancellable_ = nullptr;  // cancels title queries when the view goes away
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);  // watched by callbacks that may outlive us

  std::string location_;
  std::string title_;
  Phase phase_ = Phase::Idle;
  // Each load the view or its caller starts gets a number; a failure ends on the cancelled page
  // only when nothing newer has been asked for since its load started.
  std::uint64_t requestSeq_ = 0;
  std::uint64_t loadSeq_ = 0;
  std::uint64_t documentSeq_ = 0;  // one per committed document; stale title answers are dropped
  bool navigationUnreported_ = false;  // committed, but NavigateComplete2 waits for the title
  std::string startedUri_;  // what the current load asked for when it started
  bool failed_ = false;
  std::string failedUri_;
  bool stopped_ = false;

  // Page events that WebKit signalled while a command was running wait here for the loop.
  int commandDepth_ = 0;
  std::deque<PageEvent> deferred_;
  unsigned deferredSource_ = 0;
};

}  // namespace velmora::html
