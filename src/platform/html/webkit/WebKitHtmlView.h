#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/html/HtmlView.h"
#include "platform/html/webkit/LoadVerdict.h"
#include "platform/html/webkit/PageEventQueue.h"
#include "platform/html/webkit/TitleQuery.h"
#include "platform/html/webkit/ViewParts.h"

// Kept opaque here so that code which only creates the view need not see WebKit's headers.
struct _WebKitWebView;
struct _GCancellable;

namespace velmora::html {

// The HTML view on WebKitGTK, as its load and title state machine: it resolves typed addresses,
// serves its own home and cancelled pages under the "velmora" scheme, turns a navigation that fails
// into one to the cancelled page, and recovers a page whose process ended (the cancelled page shows,
// and Refresh brings the page back). It raises the page events from the loop, never inside one of
// its commands, and only once location and title describe the new page: NavigateComplete2 when the
// committed document's title is known (at the latest with the finished document), then
// DocumentComplete with the final title. Everything else lives in its parts (ViewParts).
class WebKitHtmlView : public HtmlView, private ViewLoads {
 public:
  // `formLogins` keeps and fills in the logins of web forms; none in a run that keeps no saved data.
  WebKitHtmlView(forms::Form& form, std::string name, LoginKeeper* formLogins = nullptr);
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
  bool Encrypted() const override { return HttpsFirst::cameEncrypted(view()); }
  bool BlockingAvailable() const override { return parts_->blocking.available(); }
  bool BlockingOn() const override { return parts_->blocking.on(); }
  void setBlockingOn(bool on) override { parts_->blocking.setOn(on); }
  std::optional<std::size_t> BlockedRequests() const override { return parts_->blocking.blocked(); }
  void Print() override { parts_->print.showDialog(); }
  void LeaveFullScreen() override { parts_->fullScreen.leave(); }
  std::string sessionState() const override;
  RestoredHistory restoreSession(const std::string& state, bool load) override;
  // The page's printer, for printing without the dialog.
  PagePrint& printer() { return parts_->print; }
  // The WebKitWebView, as a GtkWidget*.
  void* nativeWidget() override { return widget_.get(); }

  // The longest page title kept, in bytes; a page's title is cut there. WebKit reports at most
  // 1000 characters of a title itself, so a title read from the page is cut to agree with it.
  static constexpr std::size_t kMaxTitleBytes = 1000;

 protected:
  void applyZoom(double factor) override;
  void startFind(const std::string& text) override { parts_->find.start(text); }
  void stepFind(bool forward) override { parts_->find.step(forward); }
  void endFind() override { parts_->find.end(); }

 private:
  struct Signals;  // WebKit's callbacks, defined beside the implementation
  friend struct Signals;

  using PageEvent = PageEventQueue::Event;
  // Where the main frame's current load stands.
  enum class Phase { Idle, Provisional, Committed, AwaitingTitle };
  // A page whose process ended: the cancelled page loads, then shows, in its place without a
  // navigation of its own, and Refresh brings back `uri`.
  struct LostPage { bool loading = false, shown = false; std::string uri; };

  void request(std::function<void()> load) override;
  void loadIfNewest(std::uint64_t load, const std::string& uri) override;
  void navigationDropped() override;
  void replaceWebProcess() override;
  void endWebProcess() override;

  _WebKitWebView* view() const { return widget_.get(); }
  void startLoad(const std::string& uri);
  void stepThroughHistory(bool back);
  void webProcessGone();
  void loadStarted();
  void loadCommitted();
  void loadFailed(bool beforeCommit, bool cancelled, const std::string& uri);
  void loadFinished();
  // The current load ends where it stands, without a failure and with nothing left to report.
  void resetLoad();
  void titleChanged();
  void titleAnswered(std::uint64_t document, const std::string* title);
  void setTitle(const char* title);
  bool reportNavigation();  // false when the report ended the view

  // Declared first, so that the widget ends after the parts that watch it.
  ViewWidget widget_;
  _GCancellable* cancellable_ = nullptr;  // cancels queries to the page when the view goes away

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
  std::optional<std::string> failedUri_;  // the current load failed, asking for this
  bool stopped_ = false;
  LostPage lost_;
  PageEventQueue events_{*this};
  TitleQuery titles_;
  std::unique_ptr<ViewParts> parts_;
};

}  // namespace velmora::html
