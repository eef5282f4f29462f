#include "platform/html/webkit/WebKitHtmlView.h"

#include <webkit2/webkit2.h>

#include <utility>

#include "platform/basic/RuntimeError.h"
#include "platform/html/Addresses.h"
#include "platform/html/DownloadNames.h"
#include "platform/html/webkit/OwnPages.h"
#include "platform/html/webkit/PageAccessible.h"
#include "platform/html/webkit/SessionHistory.h"
#include "platform/log/Log.h"

namespace velmora::html {

constexpr const char* kBlankUri = "about:blank";

// WebKit's signals, forwarded to the view. Every handler returns right after it has forwarded,
// because a page event may end with the view destroyed.
struct WebKitHtmlView::Signals {
  static void loadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    auto* self = static_cast<WebKitHtmlView*>(data);
    switch (event) {
      case WEBKIT_LOAD_STARTED: self->loadStarted(); break;
      case WEBKIT_LOAD_REDIRECTED: break;
      case WEBKIT_LOAD_COMMITTED: self->loadCommitted(); break;
      case WEBKIT_LOAD_FINISHED: self->loadFinished(); break;
    }
  }

  static gboolean loadFailed(WebKitWebView*, WebKitLoadEvent event, gchar* uri, GError* error, gpointer data) {
    // A response handed over to a download interrupts its load; that is not a failure either.
    const bool cancelled = g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
                           g_error_matches(error, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE);
    static_cast<WebKitHtmlView*>(data)->loadFailed(event != WEBKIT_LOAD_COMMITTED, cancelled, uri ? uri : "");
    return TRUE;  // WebKit's own error page is replaced by ours
  }

  static void titleNotified(GObject*, GParamSpec*, gpointer data) {
    static_cast<WebKitHtmlView*>(data)->titleChanged();
  }

  static void webProcessTerminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer data) {
    forgetEndedPageAccessible(view);
    if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;  // the view replaced it itself
    static_cast<WebKitHtmlView*>(data)->webProcessGone();
  }
};

WebKitHtmlView::WebKitHtmlView(forms::Form& form, std::string name, LoginKeeper* formLogins)
    : HtmlView(form, std::move(name)),
      widget_(newViewWidget()),
      cancellable_(g_cancellable_new()),
      titles_(view(), cancellable_, [this](std::uint64_t doc, const std::string* title) { titleAnswered(doc, title); }),
      parts_(std::make_unique<ViewParts>(view(), cancellable_, *this, static_cast<ViewLoads&>(*this), formLogins)) {
  g_signal_connect(view(), "load-changed", G_CALLBACK(Signals::loadChanged), this);
  g_signal_connect(view(), "load-failed", G_CALLBACK(Signals::loadFailed), this);
  g_signal_connect(view(), "notify::title", G_CALLBACK(Signals::titleNotified), this);
  g_signal_connect(view(), "web-process-terminated", G_CALLBACK(Signals::webProcessTerminated), this);
}

// The questions end first, while the parts that asked them are still there to release what they
// hold; then the parts, and the widget last.
WebKitHtmlView::~WebKitHtmlView() {
  endQuestions();
  g_cancellable_cancel(cancellable_);
  g_signal_handlers_disconnect_by_data(view(), this);
  parts_.reset();
  g_object_unref(cancellable_);
}

bool WebKitHtmlView::Busy() const {
  if (stopped_) return false;
  if (phase_ != Phase::Idle) return true;
  // Between a request and its first load event. WebKit's flag alone is not enough: after some
  // requests (a "javascript:" address) it stays set though no load ever comes.
  return parts_->watchdog.pending() && webkit_web_view_is_loading(view());
}

void WebKitHtmlView::Navigate(const std::string& address) {
  const TypedAddress typed = readTypedAddress(address, searchSite(), OtherProgramLinks::desktopHandles);
  const std::string uri = parts_->httpsFirst.addressFor(typed);
  // WebKit silently ignores a text it cannot read as UTF-8, and a NUL would cut the address short:
  // either way the view would not load what it was told, so the call fails instead.
  if (uri.find('\0') != std::string::npos || !g_utf8_validate(uri.data(), static_cast<gssize>(uri.size()), nullptr))
    throw basic::RuntimeError("the address is not valid text: " + log::cutAddress(address));
  if (OtherProgramLinks::isForOtherProgram(uri)) return parts_->otherPrograms.handOn(uri);
  startLoad(uri);
  if (uri != typed.plainUri && !typed.plainUri.empty()) parts_->httpsFirst.watch(typed);
}

void WebKitHtmlView::GoBack() { stepThroughHistory(true); }
void WebKitHtmlView::GoForward() { stepThroughHistory(false); }
void WebKitHtmlView::GoHome() { startLoad(kHomePageUri); }

void WebKitHtmlView::stepThroughHistory(bool back) {
  if (!(back ? webkit_web_view_can_go_back(view()) : webkit_web_view_can_go_forward(view())))
    throw basic::RuntimeError(back ? "there is no page to go back to" : "there is no page to go forward to");
  request([this, back] { parts_->resends.step(back); });
}

std::string WebKitHtmlView::sessionState() const {
  // WebKit keeps a form's data with the entry it brought, a login's password among it, and puts it
  // into the serialized history as it stands: a history with such an entry is not kept at all.
  if (parts_->resends.remembered() > 0) return {};
  return SessionHistory::take(view());
}

HtmlView::RestoredHistory WebKitHtmlView::restoreSession(const std::string& state, bool load) {
  const RestoredHistory restored = SessionHistory::put(view(), state);
  // WebKit puts the entries back but loads none of them: the current one loads as a step through
  // the history to it would, so that a form's answer among them is asked about first.
  if (load)
    request([this] {
      WebKitBackForwardList* history = webkit_web_view_get_back_forward_list(view());
      webkit_web_view_go_to_back_forward_list_item(view(), webkit_back_forward_list_get_current_item(history));
    });
  return restored;
}

void WebKitHtmlView::Refresh() {
  if (location_.empty()) return;  // nothing has been shown yet, so there is nothing to reload
  if (lost_.shown && !lost_.uri.empty()) {
    startLoad(lost_.uri);  // the page whose process ended comes back in a fresh one
    return;
  }
  request([this] { webkit_web_view_reload(view()); });
}

void WebKitHtmlView::Stop() {
  PageEventQueue::Command command(events_);
  // A failure that WebKit reports after this point must not lead to the cancelled page.
  parts_->httpsFirst.forget();
  ++requestSeq_;
  stopped_ = true;
  parts_->watchdog.standDown();
  webkit_web_view_stop_loading(view());
}

void WebKitHtmlView::applyZoom(double factor) { webkit_web_view_set_zoom_level(view(), factor); }
void WebKitHtmlView::startLoad(const std::string& uri) {
  request([this, uri] { webkit_web_view_load_uri(view(), uri.c_str()); });
}

void WebKitHtmlView::request(std::function<void()> load) {
  PageEventQueue::Command command(events_);
  parts_->newRequest();
  ++requestSeq_;
  stopped_ = false;
  lost_.loading = false;
  parts_->watchdog.watch(std::move(load));
}

void WebKitHtmlView::loadIfNewest(std::uint64_t load, const std::string& uri) {
  if (load == requestSeq_) startLoad(uri);  // else the user has asked for something else meanwhile
}

// Nothing loads: the page and its place in the history stay, and the view is not busy.
void WebKitHtmlView::navigationDropped() { parts_->watchdog.standDown(); }

void WebKitHtmlView::replaceWebProcess() {
  parts_->newRequest();
  resetLoad();
  PageEventQueue::Command command(events_);
  ++requestSeq_;
  parts_->processEnded();
  parts_->watchdog.replaceProcess();
}

void WebKitHtmlView::endWebProcess() {
  // Ended so, WebKit leaves the view empty, and the view's own handler of the end ignores it.
  webkit_web_view_terminate_web_process(view());
  webProcessGone();
}

void WebKitHtmlView::webProcessGone() {
  log::message("the page's web process has ended");
  parts_->watchdog.processEnded();
  parts_->processEnded();
  // The page that was shown, or the one being loaded, is what Refresh brings back.
  lost_.uri = phase_ == Phase::Provisional && !startedUri_.empty() ? startedUri_ : location_;
  if (lost_.uri == kCancelledPageUri) lost_.uri.clear();
  parts_->dialogs.forgetShown();
  parts_->httpsFirst.forget();
  resetLoad();
  ++requestSeq_;
  lost_.loading = true;
  PageEventQueue::Command command(events_);
  webkit_web_view_load_uri(view(), kCancelledPageUri);
}

void WebKitHtmlView::loadStarted() {
  loadSeq_ = requestSeq_;
  parts_->loadStarted(loadSeq_);
  phase_ = Phase::Provisional;
  failedUri_.reset();
  stopped_ = false;
  const gchar* uri = webkit_web_view_get_uri(view());
  startedUri_ = uri ? uri : "";
}

void WebKitHtmlView::loadCommitted() {
  const gchar* uri = webkit_web_view_get_uri(view());
  const std::string committed = uri ? uri : "";
  // A load that WebKit refuses outright (a restricted port such as 25) reports no failure: WebKit
  // commits a blank page in its place. That is a failed navigation like any other.
  if (committed == kBlankUri && !startedUri_.empty() && startedUri_ != kBlankUri) {
    failedUri_ = startedUri_;
    return;
  }
  // WebKit finishes a load before the next one commits, so this is only a safeguard: a document
  // whose navigation was never reported is reported before it is replaced.
  if (navigationUnreported_ && !reportNavigation()) return;
  phase_ = Phase::Committed;
  ++documentSeq_;
  location_ = committed;
  parts_->newPage();
  lost_.shown = false;
  // WebKit has cleared the old title by now. The new one is usually not parsed yet, so the
  // navigation is reported when it arrives, or with the finished document if the page has none.
  // Our own pages' titles are known at once.
  if (const OwnPage* page = findOwnPage(location_))
    title_ = page->title;
  else
    setTitle(webkit_web_view_get_title(view()));
  if (lost_.loading && location_ == kCancelledPageUri) {
    // Not a navigation: the page is lost, and the window learns it without a history entry.
    lost_.loading = false;
    lost_.shown = true;
    events_.deliver(PageEvent::PageProcessGone);
    return;
  }
  navigationUnreported_ = true;
  if (!title_.empty()) reportNavigation();
}

void WebKitHtmlView::loadFailed(bool beforeCommit, bool cancelled, const std::string& uri) {
  // A committed document that fails later stays as far as it got; a cancellation is not a failure,
  // unless a part says that the navigation could not be completed (a login the user refused).
  if (!beforeCommit) return;
  if (cancelled && parts_->verdict(loadSeq_, true) == LoadVerdict::Verdict::AsReported) return;
  failedUri_ = uri;
}

void WebKitHtmlView::loadFinished() {
  if (phase_ != Phase::Committed) {
    phase_ = Phase::Idle;
    const std::optional<std::string> failed = std::exchange(failedUri_, std::nullopt);
    // A failure the user is asked about (a certificate) waits for the answer.
    if (parts_->verdict(loadSeq_, false) == LoadVerdict::Verdict::AwaitsAnswer) return;
    // Only the newest request ends on the cancelled page; the cancelled page itself cannot fail,
    // but if it ever did it must not be retried forever. Without a failure the load was cancelled
    // before anything was shown. The parts may know what to load instead.
    if (failed && loadSeq_ == requestSeq_ && *failed != kCancelledPageUri) {
      const std::string instead = parts_->instead();
      startLoad(instead.empty() ? std::string(kCancelledPageUri) : instead);
    }
    return;
  }
  // WebKit may report the title only after the load has finished: the page is asked for it.
  phase_ = Phase::AwaitingTitle;
  titles_.ask(documentSeq_);
}

void WebKitHtmlView::resetLoad() {
  phase_ = Phase::Idle;
  failedUri_.reset();
  navigationUnreported_ = false;
}

void WebKitHtmlView::titleChanged() {
  // While a new load is provisional the old document is still shown; WebKit clears the title just
  // before the commit, and the commit takes the title itself.
  if (phase_ == Phase::Provisional) return;
  setTitle(webkit_web_view_get_title(view()));
  if (title_.empty()) return;
  if (phase_ == Phase::AwaitingTitle) {
    // WebKit tells a document's title with its next rendering, which often comes after the load has
    // finished. A title told then is the finished document's, and it answers the question asked for
    // it without waiting for the reply, which the page's process may send only once it has rendered.
    const std::string title = title_;
    titles_.answer(documentSeq_, &title);
    return;
  }
  if (navigationUnreported_) reportNavigation();
}

void WebKitHtmlView::titleAnswered(std::uint64_t document, const std::string* title) {
  if (document != documentSeq_) return;  // a newer document has replaced the one asked about
  if (title)
    title_ = boundedText(*title, kMaxTitleBytes);
  else if (const gchar* current = webkit_web_view_get_title(view()))
    setTitle(current);
  if (phase_ == Phase::AwaitingTitle) phase_ = Phase::Idle;
  if (navigationUnreported_ && !reportNavigation()) return;
  events_.deliver(PageEvent::DocumentComplete);
}

void WebKitHtmlView::setTitle(const char* title) { title_ = boundedText(title ? title : "", kMaxTitleBytes); }

bool WebKitHtmlView::reportNavigation() {
  navigationUnreported_ = false;
  return events_.deliver(PageEvent::NavigateComplete2);
}

}  // namespace velmora::html
