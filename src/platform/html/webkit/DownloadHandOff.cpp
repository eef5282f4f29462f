/*
 * Decides which main-frame responses become downloads, hands each of this view's downloads to a
 * DownloadSaver and relays its reports to the view. decide is the policy step. Downloads then
 * start on the shared context, where the signal handler keeps only this view's own, and started
 * gives each one an id and keeps its saver in running_ until it finishes or fails.
 */
#include "platform/html/webkit/DownloadHandOff.h"

#include <webkit2/webkit2.h>

#include <utility>

#include "platform/html/webkit/DownloadSaver.h"
#include "platform/html/webkit/WebContext.h"

namespace velmora::html {

namespace {

// A server may mark a response it wants saved rather than shown.
bool isAttachment(WebKitURIResponse* response) {
  SoupMessageHeaders* headers = webkit_uri_response_get_http_headers(response);
  char* disposition = nullptr;
  // Missing headers or no Content-Disposition mean that the response is shown, not saved.
  if (!headers || !soup_message_headers_get_content_disposition(headers, &disposition, nullptr)) return false;
  const bool attachment = g_ascii_strcasecmp(disposition, "attachment") == 0;
  g_free(disposition);
  return attachment;
}

}  // namespace

bool DownloadHandOff::decide(WebKitPolicyDecision* decision, int type) {
  // Returning false leaves the decision untouched; true means it was turned into a download.
  if (type != WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return false;
  auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
  if (!webkit_response_policy_decision_is_main_frame_main_resource(response)) return false;
  // A type WebKit can show is downloaded only when it is marked as an attachment; a type it cannot
  // show always is.
  if (webkit_response_policy_decision_is_mime_type_supported(response) &&
      !isAttachment(webkit_response_policy_decision_get_response(response)))
    return false;
  webkit_policy_decision_download(decision);
  return true;
}

struct DownloadHandOff::Signals {
  // Every view's downloads start on the shared context; each view takes its own.
  static void downloadStarted(WebKitWebContext*, WebKitDownload* download, gpointer data) {
    auto* self = static_cast<DownloadHandOff*>(data);
    if (webkit_download_get_web_view(download) == self->view_) self->started(download);
  }
};

DownloadHandOff::DownloadHandOff(WebKitWebView* view, HtmlView& reports) : view_(view), reports_(reports) {
  g_signal_connect(sharedWebContext(), "download-started", G_CALLBACK(Signals::downloadStarted), this);
}

DownloadHandOff::~DownloadHandOff() {
  // The lifetime ends first, so report callbacks already queued for idle do nothing once this
  // object is gone.
  lifetime_.end();
  g_signal_handlers_disconnect_by_data(sharedWebContext(), this);
  // The map is moved out first, so the loop walks a copy that an erase from the report callback
  // cannot change.
  const auto running = std::exchange(running_, {});
  for (const auto& [id, saver] : running) saver->detach();
}

void DownloadHandOff::started(WebKitDownload* download) {
  // Ids start at 1 and each one is used once within this view.
  const std::uint64_t id = ++seq_;
  running_[id] = DownloadSaver::start(download, id, [this](const DownloadReport& report) {
    if (report.state == DownloadReport::State::Finished || report.state == DownloadReport::State::Failed)
      running_.erase(report.id);
    // The report is raised on idle, outside the saver's callback; by then a finished or failed
    // download's saver is already out of running_.
    whenIdle(lifetime_, [this, report] { reports_.raiseDownload(report); });
  });
}

}  // namespace velmora::html
