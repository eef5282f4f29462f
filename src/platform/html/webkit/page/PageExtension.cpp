// The program's part in each page's process: it answers the view's questions about the document.
// Loaded by WebKit into the web process from the folder the web context names.

#include <webkit2/webkit-web-extension.h>

#include "platform/html/webkit/page/PageMessages.h"

namespace {

gchar* documentTitle(WebKitWebPage* page) {
  // The document's own title, read without running any script: the JavaScript way would make the
  // page's process set up a script world only for this, pages without scripts included.
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  WebKitDOMDocument* document = webkit_web_page_get_dom_document(page);
  return document ? webkit_dom_document_get_title(document) : nullptr;
  G_GNUC_END_IGNORE_DEPRECATIONS
}

gboolean messageReceived(WebKitWebPage* page, WebKitUserMessage* message, gpointer) {
  if (g_strcmp0(webkit_user_message_get_name(message), velmora::html::page::kDocumentTitleMessage) != 0)
    return FALSE;
  gchar* title = documentTitle(page);
  gchar* text = g_utf8_make_valid(title ? title : "", -1);
  webkit_user_message_send_reply(
      message, webkit_user_message_new(velmora::html::page::kDocumentTitleMessage, g_variant_new_string(text)));
  g_free(text);
  g_free(title);
  return TRUE;
}

// WebKit's own line on the console for each request that a content filter refused; the view hears
// of such a request in no other way. WebKit hands the page's console lines to this part only in a
// profile that keeps its site data, so a private run counts nothing.
void consoleMessage(WebKitWebPage* page, WebKitConsoleMessage* message, gpointer) {
  const char* text = webkit_console_message_get_text(message);
  if (!text || !g_str_has_prefix(text, "Content blocker prevented ")) return;
  webkit_web_page_send_message_to_view(page, webkit_user_message_new(velmora::html::page::kRequestBlockedMessage, nullptr),
                                       nullptr, nullptr, nullptr);
}

void pageCreated(WebKitWebExtension*, WebKitWebPage* page, gpointer) {
  g_signal_connect(page, "user-message-received", G_CALLBACK(messageReceived), nullptr);
  g_signal_connect(page, "console-message-sent", G_CALLBACK(consoleMessage), nullptr);
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize(WebKitWebExtension* extension) {
  g_signal_connect(extension, "page-created", G_CALLBACK(pageCreated), nullptr);
}
