/*
 * Keeps one view's content manager in step with the program's ContentFilters and the user's
 * per-site choice, and counts the requests that the page's process reports as blocked. The
 * constructor registers with the filters only when some list is available, applies them for the
 * current host and listens for the page's request-blocked message. navigating and newPage update
 * host_ and apply again, while filtersReady and choiceChanged are called by ContentFilters.
 */
#include "platform/html/webkit/ContentBlocking.h"

#include <webkit2/webkit2.h>

#include "platform/html/webkit/ContentFilters.h"
#include "platform/html/webkit/UriHost.h"
#include "platform/html/webkit/page/PageMessages.h"

namespace velmora::html {

ContentBlocking::ContentBlocking(WebKitWebView* view) : view_(view), filters_(ContentFilters::current()) {
  if (!filters_ || !filters_->available()) return;
  filters_->attach(*this);
  apply();
  // Only messages named as blocked requests are consumed; any other returns FALSE so that other
  // handlers still see it.
  received_ = g_signal_connect(view_, "user-message-received",
                               G_CALLBACK(+[](WebKitWebView*, WebKitUserMessage* message, gpointer data) -> gboolean {
                                 if (g_strcmp0(webkit_user_message_get_name(message), page::kRequestBlockedMessage) != 0)
                                   return FALSE;
                                 ++static_cast<ContentBlocking*>(data)->blocked_;
                                 return TRUE;
                               }),
                               this);
}

ContentBlocking::~ContentBlocking() {
  // This mirrors the constructor's condition, so detach and disconnect happen only where attach
  // and connect did.
  if (filters_ && filters_->available()) {
    filters_->detach(*this);
    g_signal_handler_disconnect(view_, received_);
  }
}

std::optional<std::size_t> ContentBlocking::blocked() const {
  // An ephemeral view reports no count at all rather than zero.
  if (webkit_web_view_is_ephemeral(view_)) return std::nullopt;
  return blocked_;
}

bool ContentBlocking::available() const { return filters_ && filters_->available(); }

bool ContentBlocking::on() const { return available() && filters_->blockingOn(host_); }

void ContentBlocking::setOn(bool on) {
  if (!available()) return;
  const char* uri = webkit_web_view_get_uri(view_);
  // The host is taken from the address shown, so the switch applies to the site on screen.
  host_ = hostOf(uri ? uri : "");
  filters_->setBlockingOn(host_, on);
}

void ContentBlocking::navigating(const std::string& uri) {
  if (!available()) return;
  host_ = hostOf(uri);
  apply();
}

void ContentBlocking::newPage(const std::string& uri) {
  blocked_ = 0;
  navigating(uri);
}

void ContentBlocking::filtersReady(const std::vector<WebKitUserContentFilter*>& filters) {
  // Until filters are in the manager, apply decides whether to add all ready ones; once they are,
  // only the newly ready list is added.
  if (!applied_) return apply();
  WebKitUserContentManager* manager = webkit_web_view_get_user_content_manager(view_);
  for (WebKitUserContentFilter* f : filters) webkit_user_content_manager_add_filter(manager, f);
}

void ContentBlocking::choiceChanged() { apply(); }

void ContentBlocking::apply() {
  const bool wanted = filters_->blockingOn(host_);
  const auto ready = filters_->ready();
  // Returns when filters are wanted and already held, or neither wanted nor held with none ready.
  // Wanted with none ready adds nothing and leaves applied_ false, so a later filtersReady adds
  // them all.
  if (wanted == applied_ && (applied_ || ready.empty())) return;
  WebKitUserContentManager* manager = webkit_web_view_get_user_content_manager(view_);
  if (wanted) {
    for (WebKitUserContentFilter* f : ready) webkit_user_content_manager_add_filter(manager, f);
    applied_ = !ready.empty();
  } else {
    webkit_user_content_manager_remove_all_filters(manager);
    applied_ = false;
  }
}

}  // namespace velmora::html
