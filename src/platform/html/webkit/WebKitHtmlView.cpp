#include "platform/html/webkit/WebKitHtmlView.h"

#include <webkit2/webkit2.h>

#include "platform/basic/RuntimeError.h"
#include "platform/html/Addresses.h"
#include "platform/html/webkit/OwnPages.h"

namespace velmora::html {

namespace {

// Title queries run in a script world of their own, so that a page's scripts cannot change what
// document.title answers to us.
constexpr const char* kScriptWorld = "velmora";
constexpr const char* kBlankUri = "about:blank";

void serveOwnPage(WebKitURISchemeRequest* request, gpointer) {
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  const OwnPage* page = findOwnPage(uri ? uri : "");
  if (!page) {
    GError* error = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "There is no page %s", uri ? uri : "");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  // The page text is static and outlives the stream, so the stream need not copy it.
  GInputStream* stream = g_memory_input_stream_new_from_data(page->html.data(),
                                                             static_cast<gssize>(page->html.size()), nullptr);
  webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(page->html.size()),
                                   "text/html; charset=utf-8");
  g_object_unref(stream);
}

// One context for every view of the program: it keeps nothing on disk, and the own scheme can be
// registered on a context only once.
WebKitWebContext* sharedContext() {
  static WebKitWebContext* const context = [] {
    WebKitWebContext* c = webkit_web_context_new_ephemeral();
    webkit_web_context_register_uri_scheme(c, kOwnScheme, serveOwnPage, nullptr, nullptr);
    return c;
  }();
  return context;
}

struct TitleQuery {
  WebKitHtmlView* view;
  std::weak_ptr<int> alive;
  std::uint64_t document;
};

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
    const bool cancelled = g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED);
    static_cast<WebKitHtmlView*>(data)->loadFailed(event != WEBKIT_LOAD_COMMITTED, cancelled, uri ? uri : "");
    return TRUE;  // WebKit's own error page is replaced by ours
  }

  static void titleNotified(GObject*, GParamSpec*, gpointer data) {
    static_cast<WebKitHtmlView*>(data)->titleChanged();
  }

  static void titleAnswered(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<TitleQuery> query(static_cast<TitleQuery*>(data));
    GError* error = nullptr;
    JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
    if (query->alive.expired()) {
      if (value) g_object_unref(value);
      if (error) g_error_free(error);
      return;
    }
    if (!value) {
      g_error_free(error);
      query->view->titleAnswered(query->document, nullptr);
      return;
    }
    gchar* text = jsc_value_is_string(value) ? jsc_value_to_string(value) : nullptr;
    g_object_unref(value);
    const std::string title = text ? text : "";
    g_free(text);
    query->view->titleAnswered(query->document, &title);
  }

  static gboolean deferredDue(gpointer data) {
    auto* self = static_cast<WebKitHtmlView*>(data);
    self->deferredSource_ = 0;
    self->flushDeferred();
    return G_SOURCE_REMOVE;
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

WebKitHtmlView::WebKitHtmlView(forms::Form& form, std::string name) : HtmlView(form, std::move(name)) {
  WebKitSettings* settings = webkit_settings_new_with_settings(
      "enable-javascript", TRUE, "enable-developer-extras", FALSE, "javascript-can-open-windows-automatically",
      FALSE, nullptr);
  view_ = WEBKIT_WEB_VIEW(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", sharedContext(), "settings", settings, nullptr));
  g_object_unref(settings);
  g_object_ref_sink(view_);
  cancellable_ = g_cancellable_new();

  g_signal_connect(view_, "load-changed", G_CALLBACK(Signals::loadChanged), this);
  g_signal_connect(view_, "load-failed", G_CALLBACK(Signals::loadFailed), this);
  g_signal_connect(view_, "notify::title", G_CALLBACK(Signals::titleNotified), this);
}

WebKitHtmlView::~WebKitHtmlView() {
  alive_.reset();
  if (deferredSource_) g_source_remove(deferredSource_);
  g_cancellable_cancel(cancellable_);
  g_object_unref(cancellable_);
  g_signal_handlers_disconnect_by_data(view_, this);
  webkit_web_view_stop_loading(view_);
  // A container that still holds the widget keeps it alive until the toolkit lets go of it.
  g_object_unref(view_);
}

void* WebKitHtmlView::nativeWidget() { return GTK_WIDGET(view_); }

bool WebKitHtmlView::Busy() const {
  if (stopped_) return false;
  return webkit_web_view_is_loading(view_) || phase_ == Phase::AwaitingTitle;
}

void WebKitHtmlView::Navigate(const std::string& address) {
  const std::string uri = resolveAddress(address);
  // WebKit silently ignores a text it cannot read as UTF-8, and a NUL would cut the address short:
  // either way the view would not load what it was told, so the call fails instead.
  if (uri.find('\0') != std::string::npos || !g_utf8_validate(uri.data(), static_cast<gssize>(uri.size()), nullptr))
    throw basic::RuntimeError("the address is not valid text: " + address);
  CommandScope scope(*this);
  startLoad(uri);
}

void WebKitHtmlView::GoBack() {
  CommandScope scope(*this);
  if (!webkit_web_view_can_go_back(view_)) throw basic::RuntimeError("there is no page to go back to");
  ++requestSeq_;
  stopped_ = false;
  webkit_web_view_go_back(view_);
}

void WebKitHtmlView::GoForward() {
  CommandScope scope(*this);
  if (!webkit_web_view_can_go_forward(view_)) throw basic::RuntimeError("there is no page to go forward to");
  ++requestSeq_;
  stopped_ = false;
  webkit_web_view_go_forward(view_);
}

void WebKitHtmlView::GoHome() {
  CommandScope scope(*this);
  startLoad(kHomePageUri);
}

void WebKitHtmlView::Refresh() {
  CommandScope scope(*this);
  if (location_.empty()) return;  // nothing has been shown yet, so there is nothing to reload
  ++requestSeq_;
  stopped_ = false;
  webkit_web_view_reload(view_);
}

void WebKitHtmlView::Stop() {
  CommandScope scope(*this);
  // A failure that WebKit reports after this point must not lead to the cancelled page.
  ++requestSeq_;
  stopped_ = true;
  webkit_web_view_stop_loading(view_);
}

void WebKitHtmlView::startLoad(const std::string& uri) {
  ++requestSeq_;
  stopped_ = false;
  webkit_web_view_load_uri(view_, uri.c_str());
}

void WebKitHtmlView::loadStarted() {
  loadSeq_ = requestSeq_;
  phase_ = Phase::Provisional;
  failed_ = false;
  stopped_ = false;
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
  // WebKit has cleared the old title by now. The new one is usually not parsed yet, so the
  // navigation is reported when it arrives, or with the finished document if the page has none.
  // Our own pages' titles are known at once.
  if (const OwnPage* page = findOwnPage(location_))
    title_ = page->title;
  else {
    const gchar* title = webkit_web_view_get_title(view_);
    title_ = title ? title : "";
  }
  navigationUnreported_ = true;
  if (!title_.empty()) reportNavigation();
}

void WebKitHtmlView::loadFailed(bool beforeCommit, bool cancelled, const std::string& uri) {
  // A committed document that fails later stays as far as it got; a cancellation is not a failure.
  if (!beforeCommit || cancelled) return;
  failed_ = true;
  failedUri_ = uri;
}

void WebKitHtmlView::loadFinished() {
  if (failed_) {
    failed_ = false;
    phase_ = Phase::Idle;
    // Only the newest request ends on the cancelled page; the cancelled page itself cannot fail,
    // but if it ever did it must not be retried forever.
    if (loadSeq_ == requestSeq_ && failedUri_ != kCancelledPageUri) startLoad(kCancelledPageUri);
    return;
  }
  if (phase_ != Phase::Committed) {
    phase_ = Phase::Idle;  // cancelled before anything was shown
    return;
  }
  // WebKit may report the title only after the load has finished. The answer to this query
  // arrives after every title notification sent before it, so it carries the final title.
  phase_ = Phase::AwaitingTitle;
  webkit_web_view_evaluate_javascript(view_, "document.title", -1, kScriptWorld, nullptr, cancellable_,
                                      Signals::titleAnswered, new TitleQuery{this, alive_, documentSeq_});
}

void WebKitHtmlView::titleChanged() {
  // While a new load is provisional the old document is still shown; WebKit clears the title just
  // before the commit, and the commit takes the title itself.
  if (phase_ == Phase::Provisional) return;
  const gchar* title = webkit_web_view_get_title(view_);
  title_ = title ? title : "";
  if (navigationUnreported_ && !title_.empty()) reportNavigation();
}

void WebKitHtmlView::titleAnswered(std::uint64_t document, const std::string* title) {
  if (document != documentSeq_) return;  // a newer document has replaced the one asked about
  if (title)
    title_ = *title;
  else if (const gchar* current = webkit_web_view_get_title(view_))
    title_ = current;
  if (phase_ == Phase::AwaitingTitle) phase_ = Phase::Idle;
  if (navigationUnreported_) {
    navigationUnreported_ = false;
    if (!deliverAndSurvive(PageEvent::NavigateComplete2)) return;
  }
  deliver(PageEvent::DocumentComplete);
}

void WebKitHtmlView::reportNavigation() {
  navigationUnreported_ = false;
  deliver(PageEvent::NavigateComplete2);
}

bool WebKitHtmlView::deliverAndSurvive(PageEvent event) {
  const std::weak_ptr<int> alive = alive_;
  deliver(event);
  return !alive.expired();
}

void WebKitHtmlView::deliver(PageEvent event) {
  if (commandDepth_ == 0 && deferred_.empty()) {
    raise(event);  // may destroy this view: nothing may follow
    return;
  }
  deferred_.push_back(event);
  if (!deferredSource_) deferredSource_ = g_idle_add_full(G_PRIORITY_DEFAULT, Signals::deferredDue, this, nullptr);
}

void WebKitHtmlView::flushDeferred() {
  const std::weak_ptr<int> alive = alive_;
  while (!alive.expired() && !deferred_.empty()) {
    const PageEvent event = deferred_.front();
    deferred_.pop_front();
    raise(event);
  }
}

void WebKitHtmlView::raise(PageEvent event) {
  if (event == PageEvent::NavigateComplete2)
    raiseNavigateComplete2();
  else
    raiseDocumentComplete();
}

}  // namespace velmora::html
