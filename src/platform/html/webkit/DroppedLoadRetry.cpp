/*
 * Remembers the address of a main-frame load that failed as cancelled before it committed, and
 * hands it back once through instead(). newRequest() moves retrying_ into retried_. The request
 * that instead() asked for is marked as a retry, so if it fails too, instead() returns empty, and
 * the next request clears the mark.
 */
#include "platform/html/webkit/DroppedLoadRetry.h"

#include <webkit2/webkit2.h>

#include <utility>

#include "platform/log/Log.h"

namespace velmora::html {

struct DroppedLoadRetry::Signals {
  static void loadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    if (event == WEBKIT_LOAD_STARTED) static_cast<DroppedLoadRetry*>(data)->dropped_.clear();
  }
  static gboolean loadFailed(WebKitWebView*, WebKitLoadEvent event, gchar* uri, GError* error, gpointer data) {
    auto* self = static_cast<DroppedLoadRetry*>(data);
    if (event != WEBKIT_LOAD_COMMITTED && uri && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED))
      self->dropped_ = uri;
    return FALSE;  // the view handles the failure
  }
};

DroppedLoadRetry::DroppedLoadRetry(WebKitWebView* view) : view_(view) {
  startedHandler_ = g_signal_connect(view_, "load-changed", G_CALLBACK(Signals::loadChanged), this);
  failedHandler_ = g_signal_connect(view_, "load-failed", G_CALLBACK(Signals::loadFailed), this);
}

DroppedLoadRetry::~DroppedLoadRetry() {
  g_signal_handler_disconnect(view_, startedHandler_);
  g_signal_handler_disconnect(view_, failedHandler_);
}

void DroppedLoadRetry::newRequest() {
  // Example: instead() returns an address and sets retrying_. The view's newRequest() for that
  // address makes retried_ true, and the user's next request makes it false again.
  retried_ = std::exchange(retrying_, false);
  dropped_.clear();
}

std::string DroppedLoadRetry::instead() {
  if (dropped_.empty() || retried_) return {};
  log::message("the network layer cancelled a load by itself; it is tried once more");
  retrying_ = true;
  return std::exchange(dropped_, {});
}

}  // namespace velmora::html
