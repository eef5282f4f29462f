/*
 * Replaces the stock open-link-in-new-window item of a link's context menu with one that opens the
 * link in the same view through openHere_. The item's action carries a callback guarded by
 * lifetime_, so a choice made after this unit is gone does nothing.
 */
#include "platform/html/webkit/LinkMenu.h"

#include <webkit2/webkit2.h>

#include <utility>

namespace velmora::html {

struct LinkMenu::Signals {
  static gboolean contextMenu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult* hit,
                              gpointer data) {
    static_cast<LinkMenu*>(data)->rewrite(menu, hit);
    return FALSE;  // the menu shows
  }

  static void activated(GSimpleAction*, GVariant*, gpointer data) { GuardedCallback<>::from(data)(); }
};

LinkMenu::LinkMenu(WebKitWebView* view, std::function<void(const std::string& uri)> openHere)
    : view_(view), openHere_(std::move(openHere)) {
  handler_ = g_signal_connect(view_, "context-menu", G_CALLBACK(Signals::contextMenu), this);
}

LinkMenu::~LinkMenu() {
  lifetime_.end();
  g_signal_handler_disconnect(view_, handler_);
}

void LinkMenu::rewrite(WebKitContextMenu* menu, WebKitHitTestResult* hit) {
  // Menus for anything other than a link stay as WebKit made them.
  if (!webkit_hit_test_result_context_is_link(hit)) return;
  GList* items = webkit_context_menu_get_items(menu);
  for (GList* node = items; node; node = node->next) {
    auto* item = WEBKIT_CONTEXT_MENU_ITEM(node->data);
    if (webkit_context_menu_item_get_stock_action(item) != WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK_IN_NEW_WINDOW)
      continue;
    GSimpleAction* action = g_simple_action_new("open-link-in-view", nullptr);
    const std::string uri = webkit_hit_test_result_get_link_uri(hit);
    // The destroy notify frees the guarded callback when the action's handler goes away.
    g_signal_connect_data(action, "activate", G_CALLBACK(Signals::activated),
                          lifetime_.guard([this, uri] { openHere_(uri); }),
                          +[](gpointer data, GClosure*) { GuardedCallback<>::destroy(data); }, GConnectFlags{});
    // Keeps WebKit's own wording, in the user's language.
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    const gchar* label = gtk_action_get_label(webkit_context_menu_item_get_action(item));
    G_GNUC_END_IGNORE_DEPRECATIONS
    WebKitContextMenuItem* replacement = webkit_context_menu_item_new_from_gaction(G_ACTION(action), label, nullptr);
    g_object_unref(action);
    // The position is taken before the removal, so the new item takes the old one's place.
    const int position = g_list_position(items, node);
    webkit_context_menu_remove(menu, item);
    webkit_context_menu_insert(menu, replacement, position);
    // Only the first matching item is replaced, and the list is not walked again after the menu
    // has changed.
    return;
  }
}

}  // namespace velmora::html
