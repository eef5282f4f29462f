#include "platform/html/webkit/PageWatchdog.h"

#include <webkit2/webkit2.h>

#include <utility>

#include "platform/log/Log.h"

namespace velmora::html {

namespace {

// How long a requested load may go without starting before the watchdog looks at whether the web
// process has answered the ping sent with the request. A process held by a page's endless script
// answers nothing; WebKit itself calls a process unresponsive only after 3 s without an answer.
constexpr guint kRequestGraceMs = 300;

}  // namespace

struct PageWatchdog::Signals {
  static void responsivenessNotified(GObject*, GParamSpec*, gpointer data) {
    static_cast<PageWatchdog*>(data)->responsivenessChanged();
  }

  static void pingAnswered(GObject* source, GAsyncResult* result, gpointer data) {
    const auto answered = GuardedCallback<>::take(data);
    GError* error = nullptr;
    webkit_web_view_can_execute_editing_command_finish(WEBKIT_WEB_VIEW(source), result, &error);
    // Any answer, an error included, shows that the process is not held; only the view's end
    // cancels the ping.
    const bool cancelled = error && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
    if (error) g_error_free(error);
    if (!cancelled) (*answered)();
  }
};

PageWatchdog::PageWatchdog(WebKitWebView* view, GCancellable* cancellable, ViewLoads& loads)
    : view_(view), cancellable_(cancellable), loads_(loads) {
  responsivenessHandler_ = g_signal_connect(view_, "notify::is-web-process-responsive",
                                            G_CALLBACK(Signals::responsivenessNotified), this);
}

PageWatchdog::~PageWatchdog() {
  lifetime_.end();
  g_signal_handler_disconnect(view_, responsivenessHandler_);
}

void PageWatchdog::watch(std::function<void()> load) {
  pending_ = true;
  retry_ = std::move(load);
  arm();
  retry_();
}

void PageWatchdog::loadStarted() {
  processRunning_ = true;
  standDown();
}

void PageWatchdog::standDown() {
  pending_ = false;
  awaitingVerdict_ = false;
}

void PageWatchdog::processEnded() {
  processRunning_ = false;
  standDown();
}

void PageWatchdog::replaceSoon() {
  replacement_.whenIdle(G_PRIORITY_DEFAULT_IDLE);
}

void PageWatchdog::replaceProcess() {
  awaitingVerdict_ = false;
  webkit_web_view_terminate_web_process(view_);
  processRunning_ = false;
  arm();
  retry_();
}

void PageWatchdog::arm() {
  awaitingVerdict_ = false;
  grace_.after(kRequestGraceMs);
  // A question that only the web process's main thread answers, sent ahead of the load. A process
  // that is yet to start may take longer than the grace to answer; it is not judged by it.
  pingJudges_ = processRunning_;
  const std::uint64_t ping = ++pingSeq_;
  webkit_web_view_can_execute_editing_command(view_, WEBKIT_EDITING_COMMAND_COPY, cancellable_, Signals::pingAnswered,
                                              lifetime_.guard([this, ping] { answeredPing_ = ping; }));
}

void PageWatchdog::graceOver() {
  if (!pending_) return;
  if (!webkit_web_view_is_loading(view_)) {
    pending_ = false;  // nothing to load after all (a jump within the page, say)
    return;
  }
  const bool held = pingJudges_ && answeredPing_ != pingSeq_;
  if (held || !webkit_web_view_get_is_web_process_responsive(view_))
    replaceSoon();
  else
    awaitingVerdict_ = true;
}

void PageWatchdog::responsivenessChanged() {
  if (awaitingVerdict_ && !webkit_web_view_get_is_web_process_responsive(view_)) replaceSoon();
}

void PageWatchdog::replacementDue() {
  if (!pending_) return;
  log::message("the page does not let the view go elsewhere; its web process is replaced");
  loads_.replaceWebProcess();
}

}  // namespace velmora::html
