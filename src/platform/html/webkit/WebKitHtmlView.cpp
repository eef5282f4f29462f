#include "platform/html/webkit/WebKitHtmlView.h"

#include <webkit2/webkit2.h>

#include <utility>

#include "platform/basic/RuntimeError.h"
#include "platform/html/Addresses.h"
#include "platform/html/DownloadNames.h"
#include "platform/html/webkit/OwnPages.h"
#include "platform/html/webkit/PageAccessible.h"
#include "platform/html/webkit/WebContext.h"
#include "platform/html/webkit/page/PageMessages.h"
#include "platform/log/Log.h"

namespace velmora::html {

namespace {

constexpr const char* kBlankUri = "about:blank";

// How long the view waits for a finished page to answer the query for its title.
constexpr guint kTitleGraceMs = 500;

bool desktopHandles(const std::string& scheme) {
  GAppInfo* program = g_app_info_get_default_for_uri_scheme(scheme.c_str());
  if (program) g_object_unref(program);
  return program != nullptr;
}

WebKitWebView* newWidget() {
  WebKitSettings* settings = webkit_settings_new_with_settings(
      "enable-javascript", TRUE, "enable-developer-extras", FALSE, "javascript-can-open-windows-automatically",
      FALSE, nullptr);
  auto* view = WEBKIT_WEB_VIEW(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", sharedWebContext(), "settings", settings, nullptr));
  g_object_unref(settings);
  g_object_ref_sink(view);
  return view;
}

}  // namespace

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

  static void titleAnswered(GObject* source, GAsyncResult* result, gpointer data) {
    const auto answered = GuardedCallback<const std::string*>::take(data);
    GError* error = nullptr;
    WebKitUserMessage* answer = webkit_web_view_send_message_to_page_finish(WEBKIT_WEB_VIEW(source), result, &error);
    if (error) g_error_free(error);
    GVariant* text = answer ? webkit_user_message_get_parameters(answer) : nullptr;
    const bool isText = text && g_variant_is_of_type(text, G_VARIANT_TYPE_STRING);
    const std::string title = isText ? g_variant_get_string(text, nullptr) : "";
    if (answer) g_object_unref(answer);
    (*answered)(isText ? &title : nullptr);
  }

  static GtkWidget* create(WebKitWebView*, WebKitNavigationAction* action, gpointer data) {
    // Pop-ups that no click or key press caused stay blocked.
    if (webkit_navigation_action_is_user_gesture(action))
      static_cast<WebKitHtmlView*>(data)->newWindowRequested(webkit_navigation_action_get_request(action));
    return nullptr;  // no second view: the request loads in this one
  }

  static gboolean scriptDialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer data) {
    return static_cast<WebKitHtmlView*>(data)->scriptDialog(dialog);
  }

  // The page asks to fill the screen, or to leave it; WebKit then does the same to the window.
  static gboolean enterFullScreen(WebKitWebView*, gpointer data) {
    static_cast<WebKitHtmlView*>(data)->raiseFullScreenRequest(true);
    return FALSE;
  }
  static gboolean leaveFullScreen(WebKitWebView*, gpointer data) {
    static_cast<WebKitHtmlView*>(data)->raiseFullScreenRequest(false);
    return FALSE;
  }

  static void webProcessTerminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer data) {
    forgetEndedPageAccessible(view);
    if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;  // the view replaced it itself
    static_cast<WebKitHtmlView*>(data)->webProcessGone();
  }
};

// Marks the time a command runs: WebKit may signal synchronously inside its calls, and page
// events must not reach the window's handlers from inside the handler that gave the command.
class WebKitHtmlView::CommandScope {
 public:
  explicit CommandScope(WebKitHtmlView& view) : view_(view) { ++view_.commandDepth_; }
  ~CommandScope() { --view_.commandDepth_; }
  CommandScope(const CommandScope&) = delete;
  CommandScope& operator=(const CommandScope&) = delete;

 private:
  WebKitHtmlView& view_;
};

void WebKitHtmlView::EndWidget::operator()(WebKitWebView* widget) const {
  webkit_web_view_stop_loading(widget);
  // A container that still holds the widget keeps it alive until the toolkit lets go of it.
  g_object_unref(widget);
}

WebKitHtmlView::WebKitHtmlView(forms::Form& form, std::string name)
    : HtmlView(form, std::move(name)),
      widget_(newWidget()),
      cancellable_(g_cancellable_new()),
      httpsFirst_(view_,
                  [this](const std::string& plainUri) {
                    CommandScope scope(*this);
                    startLoad(plainUri);
                  }),
      watchdog_(view_, cancellable_, [this] { replaceWebProcess(); }),
      linkMenu_(view_,
                [this](const std::string& uri) {
                  WebKitURIRequest* request = webkit_uri_request_new(uri.c_str());
                  newWindowRequested(request);
                  g_object_unref(request);
                }),
      // Downloads end with the view; their files are removed.
      downloads_(view_, [this](const DownloadReport& report) { raiseDownload(report); }),
      find_(view_, [this](unsigned matches) { findAnswered(matches); }),
      print_(view_, [this](const std::string& reason) { raisePrintFailed(reason); }),
      certificates_(
          view_, [this](const CertificateProblem& problem) { return raiseCertificateProblem(problem); },
          [this](const std::string& uri) { certificateFailed(uri); },
          [this](const std::string& uri, bool connect) { certificateAnswered(uri, connect); }),
      permissions_(view_, [this](const PermissionRequest& request) { return raisePermissionRequest(request); }),
      resends_(
          view_, [this](const std::string& uri) { return raiseFormResend(uri); }, [this] { resendDropped(); }),
      otherPrograms_(view_, [this](const std::string& address) { raiseLinkForOtherProgram(address); }) {
  g_signal_connect(view_, "load-changed", G_CALLBACK(Signals::loadChanged), this);
  g_signal_connect(view_, "load-failed", G_CALLBACK(Signals::loadFailed), this);
  g_signal_connect(view_, "notify::title", G_CALLBACK(Signals::titleNotified), this);
  g_signal_connect(view_, "create", G_CALLBACK(Signals::create), this);
  g_signal_connect(view_, "script-dialog", G_CALLBACK(Signals::scriptDialog), this);
  g_signal_connect(view_, "web-process-terminated", G_CALLBACK(Signals::webProcessTerminated), this);
  g_signal_connect(view_, "enter-fullscreen", G_CALLBACK(Signals::enterFullScreen), this);
  g_signal_connect(view_, "leave-fullscreen", G_CALLBACK(Signals::leaveFullScreen), this);
}

// The units end after this, in the reverse of their order, and the widget last.
WebKitHtmlView::~WebKitHtmlView() {
  lifetime_.end();
  g_cancellable_cancel(cancellable_);
  g_object_unref(cancellable_);
  g_signal_handlers_disconnect_by_data(view_, this);
}

void* WebKitHtmlView::nativeWidget() { return GTK_WIDGET(view_); }

bool WebKitHtmlView::Busy() const {
  if (stopped_) return false;
  if (phase_ != Phase::Idle) return true;
  // Between a request and its first load event. WebKit's flag alone is not enough: after some
  // requests (a "javascript:" address) it stays set though no load ever comes.
  return watchdog_.pending() && webkit_web_view_is_loading(view_);
}

bool WebKitHtmlView::Encrypted() const {
  GTlsCertificate* certificate = nullptr;
  GTlsCertificateFlags problems{};
  return webkit_web_view_get_tls_info(view_, &certificate, &problems) && certificate;
}

void WebKitHtmlView::Navigate(const std::string& address) {
  const TypedAddress typed = readTypedAddress(address, searchSite(), desktopHandles);
  const std::string uri = httpsFirst_.addressFor(typed);
  // WebKit silently ignores a text it cannot read as UTF-8, and a NUL would cut the address short:
  // either way the view would not load what it was told, so the call fails instead.
  if (uri.find('\0') != std::string::npos || !g_utf8_validate(uri.data(), static_cast<gssize>(uri.size()), nullptr))
    throw basic::RuntimeError("the address is not valid text: " + address);
  if (OtherProgramLinks::isForOtherProgram(uri)) return otherPrograms_.handOn(uri);
  CommandScope scope(*this);
  startLoad(uri);
  if (uri != typed.plainUri && !typed.plainUri.empty()) httpsFirst_.watch(typed);
}

void WebKitHtmlView::GoBack() {
  CommandScope scope(*this);
  if (!webkit_web_view_can_go_back(view_)) throw basic::RuntimeError("there is no page to go back to");
  request([this] {
    resends_.step(webkit_back_forward_list_get_back_item(webkit_web_view_get_back_forward_list(view_)),
                  [this] { webkit_web_view_go_back(view_); });
  });
}

void WebKitHtmlView::GoForward() {
  CommandScope scope(*this);
  if (!webkit_web_view_can_go_forward(view_)) throw basic::RuntimeError("there is no page to go forward to");
  request([this] {
    resends_.step(webkit_back_forward_list_get_forward_item(webkit_web_view_get_back_forward_list(view_)),
                  [this] { webkit_web_view_go_forward(view_); });
  });
}

void WebKitHtmlView::GoHome() {
  CommandScope scope(*this);
  startLoad(kHomePageUri);
}

void WebKitHtmlView::Refresh() {
  CommandScope scope(*this);
  if (location_.empty()) return;  // nothing has been shown yet, so there is nothing to reload
  if (showingLostPage_ && !lostUri_.empty()) {
    startLoad(lostUri_);  // the page whose process ended comes back in a fresh one
    return;
  }
  request([this] { webkit_web_view_reload(view_); });
}

void WebKitHtmlView::Stop() {
  CommandScope scope(*this);
  // A failure that WebKit reports after this point must not lead to the cancelled page.
  httpsFirst_.forget();
  ++requestSeq_;
  stopped_ = true;
  watchdog_.standDown();
  webkit_web_view_stop_loading(view_);
}

void WebKitHtmlView::LeaveFullScreen() {
  webkit_web_view_evaluate_javascript(view_, "if (document.fullscreenElement) document.exitFullscreen()", -1, nullptr,
                                      nullptr, nullptr, nullptr, nullptr);
}

void WebKitHtmlView::applyZoom(double factor) { webkit_web_view_set_zoom_level(view_, factor); }

void WebKitHtmlView::startLoad(const std::string& uri) {
  request([this, uri] { webkit_web_view_load_uri(view_, uri.c_str()); });
}

void WebKitHtmlView::request(std::function<void()> load) {
  httpsFirst_.forget();
  dialogs_.closeShown();
  ++requestSeq_;
  stopped_ = false;
  lostPageLoading_ = false;
  watchdog_.watch(std::move(load));
}

void WebKitHtmlView::replaceWebProcess() {
  dialogs_.closeShown();
  resetLoad();
  CommandScope scope(*this);
  ++requestSeq_;
  watchdog_.replaceProcess();
}

bool WebKitHtmlView::scriptDialog(WebKitScriptDialog* dialog) {
  const auto verdict = dialogs_.admit(dialog, watchdog_.pending());
  if (verdict == ScriptDialogGate::Verdict::HoldsNavigation) watchdog_.replaceSoon();
  return verdict != ScriptDialogGate::Verdict::Show;  // false: WebKit shows it in the view
}

void WebKitHtmlView::newWindowRequested(WebKitURIRequest* uriRequest) {
  if (const gchar* uri = webkit_uri_request_get_uri(uriRequest); uri && OtherProgramLinks::isForOtherProgram(uri))
    return otherPrograms_.handOn(uri);
  std::shared_ptr<WebKitURIRequest> kept(WEBKIT_URI_REQUEST(g_object_ref(uriRequest)), g_object_unref);
  CommandScope scope(*this);
  request([this, kept] { webkit_web_view_load_request(view_, kept.get()); });
}

void WebKitHtmlView::webProcessGone() {
  log::message("the page's web process has ended");
  watchdog_.processEnded();
  // The page that was shown, or the one being loaded, is what Refresh brings back.
  lostUri_ = phase_ == Phase::Provisional && !startedUri_.empty() ? startedUri_ : location_;
  if (lostUri_ == kCancelledPageUri) lostUri_.clear();
  dialogs_.forgetShown();
  httpsFirst_.forget();
  resetLoad();
  ++requestSeq_;
  lostPageLoading_ = true;
  CommandScope scope(*this);
  webkit_web_view_load_uri(view_, kCancelledPageUri);
}

void WebKitHtmlView::certificateFailed(const std::string& uri) {
  failed_ = true;
  failedUri_ = uri;
  certificateQuestionFor_ = loadSeq_;
}

void WebKitHtmlView::certificateAnswered(const std::string& uri, bool connect) {
  const bool newest = certificateQuestionFor_ == requestSeq_;
  certificateQuestionFor_.reset();
  if (!newest) return;  // the user has asked for something else meanwhile
  startLoad(connect ? uri : std::string(kCancelledPageUri));
}

void WebKitHtmlView::resendDropped() {
  // Nothing loads: the page and its place in the history stay, and the view is not busy.
  watchdog_.standDown();
}

void WebKitHtmlView::loadStarted() {
  watchdog_.loadStarted();
  loadSeq_ = requestSeq_;
  phase_ = Phase::Provisional;
  failed_ = false;
  stopped_ = false;
  loginRefused_ = false;
  const gchar* uri = webkit_web_view_get_uri(view_);
  startedUri_ = uri ? uri : "";
}

void WebKitHtmlView::loadCommitted() {
  const gchar* uri = webkit_web_view_get_uri(view_);
  const std::string committed = uri ? uri : "";
  // A load that WebKit refuses outright (a restricted port such as 25) reports no failure: WebKit
  // commits a blank page in its place. That is a failed navigation like any other.
  if (committed == kBlankUri && !startedUri_.empty() && startedUri_ != kBlankUri) {
    failed_ = true;
    failedUri_ = startedUri_;
    return;
  }
  // WebKit finishes a load before the next one commits, so this is only a safeguard: a document
  // whose navigation was never reported is reported before it is replaced.
  if (navigationUnreported_) {
    navigationUnreported_ = false;
    if (!deliverAndSurvive(PageEvent::NavigateComplete2)) return;
  }
  phase_ = Phase::Committed;
  ++documentSeq_;
  location_ = committed;
  dialogs_.newPage();
  otherPrograms_.newPage();
  showingLostPage_ = false;
  // WebKit has cleared the old title by now. The new one is usually not parsed yet, so the
  // navigation is reported when it arrives, or with the finished document if the page has none.
  // Our own pages' titles are known at once.
  if (const OwnPage* page = findOwnPage(location_))
    title_ = page->title;
  else
    setTitle(webkit_web_view_get_title(view_));
  if (lostPageLoading_ && location_ == kCancelledPageUri) {
    // Not a navigation: the page is lost, and the window learns it without a history entry.
    lostPageLoading_ = false;
    showingLostPage_ = true;
    deliver(PageEvent::PageProcessGone);
    return;
  }
  navigationUnreported_ = true;
  if (!title_.empty()) reportNavigation();
}

void WebKitHtmlView::loadFailed(bool beforeCommit, bool cancelled, const std::string& uri) {
  // A committed document that fails later stays as far as it got; a cancellation is not a failure,
  // except of a load whose login the user refused: that navigation could not be completed.
  if (!beforeCommit || (cancelled && !loginRefused_)) return;
  failed_ = true;
  failedUri_ = uri;
}

void WebKitHtmlView::loadFinished() {
  if (failed_) {
    failed_ = false;
    phase_ = Phase::Idle;
    // A certificate's failure waits for the user's answer.
    if (certificateQuestionFor_ == loadSeq_) return;
    // Only the newest request ends on the cancelled page; the cancelled page itself cannot fail,
    // but if it ever did it must not be retried forever.
    // A typed host that speaks no TLS loads over http:// instead.
    if (loadSeq_ == requestSeq_ && failedUri_ != kCancelledPageUri) {
      const std::string plainUri = httpsFirst_.instead();
      startLoad(plainUri.empty() ? std::string(kCancelledPageUri) : plainUri);
    }
    return;
  }
  if (phase_ != Phase::Committed) {
    phase_ = Phase::Idle;  // cancelled before anything was shown
    return;
  }
  // WebKit may report the title only after the load has finished. The program's part in the page's
  // process reads it from the document, and its answer arrives after every title notification sent
  // before it, so it carries the final title.
  phase_ = Phase::AwaitingTitle;
  webkit_web_view_send_message_to_page(
      view_, webkit_user_message_new(page::kDocumentTitleMessage, nullptr), cancellable_, Signals::titleAnswered,
      lifetime_.guard<const std::string*>(
          [this, document = documentSeq_](const std::string* title) { titleAnswered(document, title); }));
  // A page whose script keeps its process busy, or that waits in a dialog, answers no query: the
  // title WebKit last reported stands in after a short grace.
  titleGrace_.after(kTitleGraceMs);
}

void WebKitHtmlView::resetLoad() {
  phase_ = Phase::Idle;
  failed_ = false;
  navigationUnreported_ = false;
}

void WebKitHtmlView::titleChanged() {
  // While a new load is provisional the old document is still shown; WebKit clears the title just
  // before the commit, and the commit takes the title itself.
  if (phase_ == Phase::Provisional) return;
  setTitle(webkit_web_view_get_title(view_));
  if (title_.empty()) return;
  if (phase_ == Phase::AwaitingTitle) {
    // WebKit tells a document's title with its next rendering, which often comes after the load has
    // finished. A title told then is the finished document's, and it answers the question asked for
    // it without waiting for the reply, which the page's process may send only once it has rendered.
    const std::string title = title_;
    titleAnswered(documentSeq_, &title);
    return;
  }
  if (navigationUnreported_) reportNavigation();
}

void WebKitHtmlView::titleAnswered(std::uint64_t document, const std::string* title) {
  if (document != documentSeq_) return;  // a newer document has replaced the one asked about
  if (document == answeredDocument_) return;  // answered already, by the query or its grace
  answeredDocument_ = document;
  titleGrace_.cancel();
  if (title)
    title_ = boundedText(*title, kMaxTitleBytes);
  else if (const gchar* current = webkit_web_view_get_title(view_))
    setTitle(current);
  if (phase_ == Phase::AwaitingTitle) phase_ = Phase::Idle;
  if (navigationUnreported_) {
    navigationUnreported_ = false;
    if (!deliverAndSurvive(PageEvent::NavigateComplete2)) return;
  }
  deliver(PageEvent::DocumentComplete);
}

void WebKitHtmlView::setTitle(const char* title) { title_ = boundedText(title ? title : "", kMaxTitleBytes); }

void WebKitHtmlView::reportNavigation() {
  navigationUnreported_ = false;
  deliver(PageEvent::NavigateComplete2);
}

bool WebKitHtmlView::deliverAndSurvive(PageEvent event) {
  const Lifetime::Watch view = lifetime_.watch();
  deliver(event);
  return !view.ended();
}

void WebKitHtmlView::deliver(PageEvent event) {
  if (commandDepth_ == 0 && deferred_.empty()) {
    raise(event);  // may destroy this view: nothing may follow
    return;
  }
  deferred_.push_back(event);
  flush_.whenIdle(G_PRIORITY_DEFAULT);
}

void WebKitHtmlView::flushDeferred() {
  const Lifetime::Watch view = lifetime_.watch();
  while (!view.ended() && !deferred_.empty()) {
    const PageEvent event = deferred_.front();
    deferred_.pop_front();
    raise(event);
  }
}

void WebKitHtmlView::raise(PageEvent event) {
  switch (event) {
    case PageEvent::NavigateComplete2: raiseNavigateComplete2(); break;
    case PageEvent::DocumentComplete: raiseDocumentComplete(); break;
    case PageEvent::PageProcessGone: raisePageProcessGone(); break;
  }
}

}  // namespace velmora::html
