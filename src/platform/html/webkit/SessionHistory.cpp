/*
 * Moves the view's back-forward history to and from WebKit's serialized session bytes. take first
 * walks every entry (back, current and forward) and returns nothing when any address carries a
 * password. put restores bytes into the view and reports how many entries lie behind and ahead of
 * the current one. carriesPassword serves both the walk and outside callers.
 */
#include "platform/html/webkit/SessionHistory.h"

#include <webkit2/webkit2.h>

#include <cstring>

#include "platform/basic/RuntimeError.h"

namespace velmora::html::SessionHistory {

namespace {

// Both the shown and the original address of each entry are checked, since either may hold user
// information.
bool anyCarriesPassword(GList* items) {
  for (GList* it = items; it; it = it->next) {
    auto* item = static_cast<WebKitBackForwardListItem*>(it->data);
    if (carriesPassword(webkit_back_forward_list_item_get_uri(item)) ||
        carriesPassword(webkit_back_forward_list_item_get_original_uri(item)))
      return true;
  }
  return false;
}

}  // namespace

bool carriesPassword(const char* uri) {
  // Only an address with user information can carry one; the others are spared the parse.
  if (!uri || !std::strchr(uri, '@')) return false;
  // The password flag splits it out of the user information; an address that glib cannot parse
  // counts as carrying none.
  GUri* parsed = g_uri_parse(uri, static_cast<GUriFlags>(G_URI_FLAGS_HAS_PASSWORD | G_URI_FLAGS_ENCODED), nullptr);
  if (!parsed) return false;
  const char* password = g_uri_get_password(parsed);
  // An empty password, as in user:@host, counts as none.
  const bool carries = password && *password;
  g_uri_unref(parsed);
  return carries;
}

std::string take(WebKitWebView* view) {
  WebKitBackForwardList* list = webkit_web_view_get_back_forward_list(view);
  // A list with no current entry holds nothing worth keeping.
  if (!webkit_back_forward_list_get_current_item(list)) return {};
  GList* items = webkit_back_forward_list_get_back_list(list);
  // The back list, the current entry and the forward list are joined so that one walk covers them
  // all.
  items = g_list_prepend(items, webkit_back_forward_list_get_current_item(list));
  items = g_list_concat(items, webkit_back_forward_list_get_forward_list(list));
  const bool secret = anyCarriesPassword(items);
  // Only the list cells are freed; the entries belong to the back-forward list.
  g_list_free(items);
  if (secret) return {};

  WebKitWebViewSessionState* state = webkit_web_view_get_session_state(view);
  GBytes* bytes = webkit_web_view_session_state_serialize(state);
  webkit_web_view_session_state_unref(state);
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
  // The copy uses the size, not a terminator, since serialized bytes may contain zeros.
  std::string serialized(data ? data : "", data ? size : 0);
  g_bytes_unref(bytes);
  return serialized;
}

HtmlView::RestoredHistory put(WebKitWebView* view, const std::string& state) {
  GBytes* bytes = g_bytes_new(state.data(), state.size());
  WebKitWebViewSessionState* session = webkit_web_view_session_state_new(bytes);
  g_bytes_unref(bytes);
  // WebKit gives no session for bytes it cannot read.
  if (!session) throw basic::RuntimeError("the kept history cannot be read");
  webkit_web_view_restore_session_state(view, session);
  webkit_web_view_session_state_unref(session);
  WebKitBackForwardList* list = webkit_web_view_get_back_forward_list(view);
  // Bytes that restore to no current entry are refused as well.
  if (!webkit_back_forward_list_get_current_item(list)) throw basic::RuntimeError("the kept history is empty");
  GList* back = webkit_back_forward_list_get_back_list(list);
  GList* forward = webkit_back_forward_list_get_forward_list(list);
  // For example, two entries behind the current one and none ahead give back 2 and forward 0.
  const HtmlView::RestoredHistory restored{.back = static_cast<int>(g_list_length(back)),
                                           .forward = static_cast<int>(g_list_length(forward))};
  g_list_free(back);
  g_list_free(forward);
  return restored;
}

}  // namespace velmora::html::SessionHistory
