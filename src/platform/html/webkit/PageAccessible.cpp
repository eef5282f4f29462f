#include "platform/html/webkit/PageAccessible.h"

#include <atk/atk.h>
#include <webkit2/webkit2.h>

namespace velmora::html {

void forgetEndedPageAccessible(WebKitWebView* view) {
  AtkObject* accessible = gtk_widget_get_accessible(GTK_WIDGET(view));
  if (!ATK_IS_SOCKET(accessible)) return;
  // ATK has no call that empties a socket: embedding again needs a live process, and the bridge
  // answers a socket's children from this one field, so clearing it is how the socket says that
  // nothing is embedded. WebKit embeds the next process's root with atk_socket_embed as before.
  AtkSocket* socket = ATK_SOCKET(accessible);
  g_clear_pointer(&socket->embedded_plug_id, g_free);
}

}  // namespace velmora::html
