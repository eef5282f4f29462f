/*
 * Watches the view's HTTP login requests so that Esc in WebKit's dialog cancels the one that is
 * open, and remembers which load's login was refused. "authenticate" takes a counted reference on
 * the request and listens for its end. "authenticated" or "cancelled" both drop the reference and
 * the handlers again through forget. A cancel also records the load current at that moment, which
 * verdict later reports as Failed.
 */
#include "platform/html/webkit/LoginEscape.h"

#include <webkit2/webkit2.h>

#include <utility>

namespace velmora::html {

struct LoginEscape::Signals {
  static gboolean authenticate(WebKitWebView*, WebKitAuthenticationRequest* request, gpointer data) {
    static_cast<LoginEscape*>(data)->asked(request);
    return FALSE;  // WebKit shows its own dialog
  }
  static void ended(WebKitAuthenticationRequest*, gpointer, gpointer data) { static_cast<LoginEscape*>(data)->forget(); }
  static void cancelled(WebKitAuthenticationRequest*, gpointer data) {
    auto* self = static_cast<LoginEscape*>(data);
    // Example: load 7 starts and the user cancels its login, so refused_ becomes 7. A cancelled
    // end of load 7 then reads as Failed.
    self->forget();
    self->refused_ = self->current_;
  }
  static gboolean keyPress(GtkWidget*, GdkEventKey* event, gpointer data) {
    if (event->keyval != GDK_KEY_Escape) return FALSE;
    // Returning true stops the key here, so the page never sees an Esc that closed the dialog.
    // With no dialog open, the key goes on to the view.
    return static_cast<LoginEscape*>(data)->escapePressed();
  }
};

LoginEscape::LoginEscape(WebKitWebView* view) : view_(view) {
  askedHandler_ = g_signal_connect(view_, "authenticate", G_CALLBACK(Signals::authenticate), this);
  // Before the view's own handling, which hands keys to the page.
  keyHandler_ = g_signal_connect(view_, "key-press-event", G_CALLBACK(Signals::keyPress), this);
}

LoginEscape::~LoginEscape() {
  forget();
  g_signal_handler_disconnect(view_, askedHandler_);
  g_signal_handler_disconnect(view_, keyHandler_);
}

void LoginEscape::asked(WebKitAuthenticationRequest* request) {
  forget();
  open_ = WEBKIT_AUTHENTICATION_REQUEST(g_object_ref(request));
  endedHandlers_[0] = g_signal_connect(open_, "authenticated", G_CALLBACK(Signals::ended), this);
  endedHandlers_[1] = g_signal_connect(open_, "cancelled", G_CALLBACK(Signals::cancelled), this);
}

void LoginEscape::forget() {
  if (!open_) return;
  WebKitAuthenticationRequest* request = open_;
  open_ = nullptr;
  for (unsigned long& handler : endedHandlers_) {
    g_signal_handler_disconnect(request, handler);
    handler = 0;
  }
  g_object_unref(request);
}

bool LoginEscape::escapePressed() {
  if (!open_) return false;
  // The extra reference keeps the request alive through the cancel. Its "cancelled" runs forget,
  // which drops the reference that open_ held.
  WebKitAuthenticationRequest* request = WEBKIT_AUTHENTICATION_REQUEST(g_object_ref(open_));
  // The dialog closes on the request's "cancelled", which also makes this unit forget it.
  webkit_authentication_request_cancel(request);
  g_object_unref(request);
  return true;
}

}  // namespace velmora::html
