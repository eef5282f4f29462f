#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/html/HtmlView.h"

#include "platform/html/webkit/CertificateGate.h"
#include "platform/html/webkit/DownloadHandOff.h"
#include "platform/html/webkit/GuardedCallback.h"
#include "platform/html/webkit/HttpsFirst.h"
#include "platform/html/webkit/LinkMenu.h"
#include "platform/html/webkit/LoginEscape.h"
#include "platform/html/webkit/LoopCall.h"
#include "platform/html/webkit/OtherProgramLinks.h"
#include "platform/html/webkit/PageFind.h"
#include "platform/html/webkit/PagePrint.h"
#include "platform/html/webkit/PageWatchdog.h"
#include "platform/html/webkit/PermissionGate.h"
#include "platform/html/webkit/ResendGate.h"
#include "platform/html/webkit/ScriptDialogGate.h"

// Kept opaque here so that code which only creates the view need not see WebKit's headers.
struct _WebKitWebView;
struct _GCancellable;
struct _WebKitScriptDialog;
struct _WebKitURIRequest;

namespace velmora::html {

// The HTML view on WebKitGTK. It resolves typed addresses, serves its own home and cancelled
// pages under the "velmora" scheme, and turns a navigation that fails into a navigation to the
// cancelled page. It raises the page events from the GLib main loop, never inside one of its
// commands, and only once its location and title describe the new page: NavigateComplete2 when
// the committed document's title is known (at the latest with the finished document), then
// DocumentComplete with the final title.
//
// Here are the load and title state and the queue of page events. Beside them, each in a unit of
// its own: the watchdog that replaces a web process whose page holds a navigation back, the gate
// for script dialogs, the link menu that opens links here, and the hand-off of downloads. A
// crashed web process ends on the cancelled page. Requests for a new window that the user caused
// load in this view. The questions a page puts to the user (a certificate it cannot trust, a
// permission, a form sent again) go through gates of their own. Links for other programs (mailto:,
// tel:, ...) are handed on and never loaded.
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
  bool Encrypted() const override;
  void Print() override { print_.showDialog(); }
  void LeaveFullScreen() override;
  // The page's printer, for printing without the dialog.
  PagePrint& printer() { return print_; }

  // The WebKitWebView, as a GtkWidget*.
  void* nativeWidget() override;

  // The longest page title kept, in bytes; a page's title is cut there. WebKit reports at most
  // 1000 characters of a title itself, so a title read from the page is cut to agree with it.
  static constexpr std::size_t kMaxTitleBytes = 1000;

 protected:
  void applyZoom(double factor) override;
  void startFind(const std::string& text) override { find_.start(text); }
  void stepFind(bool forward) override { find_.step(forward); }
  void endFind() override { find_.end(); }

 private:
  struct Signals;  // WebKit's callbacks, defined beside the implementation
  friend struct Signals;
  class CommandScope;
  struct EndWidget {
    void operator()(_WebKitWebView* widget) const;
  };

  enum class PageEvent { NavigateComplete2, DocumentComplete, PageProcessGone };
  // Where the main frame's current load stands.
  enum class Phase { Idle, Provisional, Committed, AwaitingTitle };

  // Every navigation the caller or the user asks for goes through here.
  void request(std::function<void()> load);
  void startLoad(const std::string& uri);
  void replaceWebProcess();
  bool scriptDialog(_WebKitScriptDialog* dialog);
  void newWindowRequested(_WebKitURIRequest* request);
  void webProcessGone();
  void certificateFailed(const std::string& uri);
  void certificateAnswered(const std::string& uri, bool connect);
  void resendDropped();

  void loadStarted();
  void loadCommitted();
  void loadFailed(bool beforeCommit, bool cancelled, const std::string& uri);
  void loadFinished();
  // The current load ends where it stands, without a failure and with nothing left to report.
  void resetLoad();
  void titleChanged();
  void titleAnswered(std::uint64_t document, const std::string* title);
  void setTitle(const char* title);
  void reportNavigation();
  void deliver(PageEvent event);
  bool deliverAndSurvive(PageEvent event);
  void raise(PageEvent event);
  void flushDeferred();

  // Declared first, so that the widget ends after every unit below that watches it.
  std::unique_ptr<_WebKitWebView, EndWidget> widget_;
  _WebKitWebView* const view_ = widget_.get();
  _GCancellable* cancellable_ = nullptr;  // cancels queries to the page when the view goes away
  Lifetime lifetime_;  // watched by callbacks that may outlive the view

  std::string location_;
  std::string title_;
  Phase phase_ = Phase::Idle;
  // Each load the view or its caller starts gets a number; a failure ends on the cancelled page
  // only when nothing newer has been asked for since its load started.
  std::uint64_t requestSeq_ = 0;
  std::uint64_t loadSeq_ = 0;
  std::uint64_t documentSeq_ = 0;  // one per committed document; stale title answers are dropped
  bool navigationUnreported_ = false;  // committed, but NavigateComplete2 waits for the title
  std::uint64_t answeredDocument_ = 0;  // the last document whose title query has been answered
  LoopCall titleGrace_{[this] { titleAnswered(documentSeq_, nullptr); }};
  std::string startedUri_;  // what the current load asked for when it started
  bool failed_ = false;
  std::string failedUri_;
  bool stopped_ = false;
  // The load whose certificate the user is being asked about: its failure waits for the answer.
  std::optional<std::uint64_t> certificateQuestionFor_;
  bool loginRefused_ = false;  // the user refused the login the current load asked for

  // After a crash: the cancelled page is shown without a navigation of its own; Refresh brings
  // back the page that was lost.
  bool showingLostPage_ = false;
  bool lostPageLoading_ = false;
  std::string lostUri_;

  // Page events that WebKit signalled while a command was running wait here for the loop.
  int commandDepth_ = 0;
  std::deque<PageEvent> deferred_;
  LoopCall flush_{[this] { flushDeferred(); }};

  ScriptDialogGate dialogs_;
  // Before the view's own signal handlers: it learns of a failure before the view ends the load.
  HttpsFirst httpsFirst_;
  PageWatchdog watchdog_;
  LinkMenu linkMenu_;
  DownloadHandOff downloads_;
  PageFind find_;
  PagePrint print_;
  CertificateGate certificates_;
  PermissionGate permissions_;
  ResendGate resends_;
  OtherProgramLinks otherPrograms_;
  LoginEscape logins_{view_, [this] { loginRefused_ = true; }};
};

}  // namespace velmora::html
