/*
 * Asks the page process for a finished document's title and hands the answer to the owner, or no
 * title when the grace timer fires first. ask records the document and starts both the message and
 * the timer. answer is reached from the reply, from the timer or from the owner, and lets only the
 * first call for each document through.
 */
#include "platform/html/webkit/TitleQuery.h"

#include <webkit2/webkit2.h>

#include <utility>

#include "platform/html/webkit/page/PageMessages.h"

namespace velmora::html {

struct TitleQuery::Signals {
  static void answered(GObject* source, GAsyncResult* result, gpointer data) {
    const auto answered = GuardedCallback<const std::string*>::take(data);
    GError* error = nullptr;
    WebKitUserMessage* answer = webkit_web_view_send_message_to_page_finish(WEBKIT_WEB_VIEW(source), result, &error);
    if (error) g_error_free(error);
    GVariant* text = answer ? webkit_user_message_get_parameters(answer) : nullptr;
    // Only a string parameter counts as a title; an error, no reply or another type gives null, as
    // the grace does.
    const bool isText = text && g_variant_is_of_type(text, G_VARIANT_TYPE_STRING);
    const std::string title = isText ? g_variant_get_string(text, nullptr) : "";
    if (answer) g_object_unref(answer);
    (*answered)(isText ? &title : nullptr);
  }
};

TitleQuery::TitleQuery(WebKitWebView* view, GCancellable* cancellable,
                       std::function<void(std::uint64_t, const std::string*)> answered)
    : view_(view), cancellable_(cancellable), answered_(std::move(answered)) {}

void TitleQuery::ask(std::uint64_t document) {
  // Recorded so that the grace timer answers for this document.
  asked_ = document;
  webkit_web_view_send_message_to_page(
      view_, webkit_user_message_new(page::kDocumentTitleMessage, nullptr), cancellable_, Signals::answered,
      lifetime_.guard<const std::string*>([this, document](const std::string* title) { answer(document, title); }));
  grace_.after(kGraceMs);
}

void TitleQuery::answer(std::uint64_t document, const std::string* title) {
  if (document == answeredDocument_) return;  // answered already, by the query or its grace
  answeredDocument_ = document;
  // The timer belongs to the latest document asked about; an answer for an older one leaves it
  // running.
  if (document == asked_) grace_.cancel();
  answered_(document, title);  // may end the view, and this with it
}

}  // namespace velmora::html
