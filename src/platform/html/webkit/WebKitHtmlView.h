#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/html/HtmlView.h"

// Kept opaque here so that code which only creates the view need not see WebKit's headers.
struct _WebKitWebView;
struct _GCancellable;
struct _WebKitScriptDialog;
struct _WebKitDownload;
struct _WebKitURIRequest;
struct _WebKitContextMenu;
struct _WebKitHitTestResult;

namespace velmora::html {

class DownloadSaver;

// The HTML view on WebKitGTK. It resolves typed addresses, serves its own home and cancelled
// pages under the "velmora" scheme, and turns a navigation that fails into a navigation to the
// cancelled page. It raises the page events from the GLib main loop, never inside one of its
// commands, and only once its location and title describe the new page: NavigateComplete2 when
// the committed document's title is known (at the latest with the finished document), then
// DocumentComplete with the final title.
//
// No page can hold it: a navigation the caller asks for closes a pending script dialog as
// cancelled, and replaces a web process that does not answer; a page that floods dialogs gets no
// more of them; a crashed web process ends on the cancelled page. Requests for a new window that
// the user caused load in this view; responses it cannot show are saved as downloads.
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

  // The longest page title kept, in bytes; a page's title is cut there. WebKit reports at most
  // 1000 characters of a title itself, so a title read from the page is cut to agree with it.
  static constexpr std::size_t kMaxTitleBytes = 1000;

 protected:
  void applyZoom(double factor) override;

 private:
  struct Signals;  // WebKit's callbacks, defined beside the implementation
  friend struct Signals;
  class CommandScope;

  enum class PageEvent { NavigateComplete2, DocumentComplete, PageProcessGone };
  // Where the main frame's current load stands.
  enum class Phase { Idle, Provisional, Committed, AwaitingTitle };

  // Every navigation the caller or the user asks for goes through here.
  void request(std::function<void()> load);
  void startLoad(const std::string& uri);
  void watchRequest();
  void requestUnanswered();
  void scheduleReplacement();
  void replaceWebProcess();
  void closePendingDialog();
  bool scriptDialog(_WebKitScriptDialog* dialog);
  void newWindowRequested(_WebKitURIRequest* request);
  void openLinksHere(_WebKitContextMenu* menu, _WebKitHitTestResult* hit);
  void downloadStarted(_WebKitDownload* download);
  void webProcessGone();

  void loadStarted();
  void loadCommitted();
  void loadFailed(bool beforeCommit, bool cancelled, const std::string& uri);
  void loadFinished();
  void titleChanged();
  void titleAnswered(std::uint64_t document, const std::string* title);
  void setTitle(const char* title);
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
  std::uint64_t answeredRequest_ = 0;  // the latest request whose ping the web process answered
  bool webProcessRunning_ = false;  // a web process has started a load and has not ended since
  bool pingJudges_ = false;         // whether the latest request's ping tells a held process
  std::uint64_t loadSeq_ = 0;
  std::uint64_t documentSeq_ = 0;  // one per committed document; stale title answers are dropped
  bool navigationUnreported_ = false;  // committed, but NavigateComplete2 waits for the title
  std::uint64_t answeredDocument_ = 0;  // the last document whose title query has been answered
  unsigned titleGrace_ = 0;
  std::string startedUri_;  // what the current load asked for when it started
  bool failed_ = false;
  std::string failedUri_;
  bool stopped_ = false;

  // A request whose load has not started yet, and how to ask for it again in a fresh web process.
  bool requestPending_ = false;
  std::function<void()> retry_;
  unsigned requestWatch_ = 0;
  bool awaitingVerdict_ = false;  // waiting for WebKit to call the web process unresponsive
  unsigned replaceSource_ = 0;

  // Script dialogs: the one WebKit shows now, and when the page's last ones were shown.
  _WebKitScriptDialog* pendingDialog_ = nullptr;
  std::deque<std::int64_t> dialogTimes_;
  bool dialogsRefused_ = false;  // the page flooded dialogs; none more until the next page

  // After a crash: the cancelled page is shown without a navigation of its own; Refresh brings
  // back the page that was lost.
  bool showingLostPage_ = false;
  bool lostPageLoading_ = false;
  std::string lostUri_;

  std::uint64_t downloadSeq_ = 0;
  std::map<std::uint64_t, DownloadSaver*> downloads_;

  // Page events that WebKit signalled while a command was running wait here for the loop.
  int commandDepth_ = 0;
  std::deque<PageEvent> deferred_;
  unsigned deferredSource_ = 0;
};

}  // namespace velmora::html
