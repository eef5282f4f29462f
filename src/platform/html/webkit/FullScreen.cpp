/*
 * Forwards WebKit's enter and leave full-screen signals to the window's handler, and ends a page's
 * full screen by running its exit inside the page.
 */
#include "platform/html/webkit/FullScreen.h"

#include <webkit2/webkit2.h>

namespace velmora::html {

struct FullScreen::Signals {
  static gboolean enter(WebKitWebView*, gpointer data) {
    static_cast<FullScreen*>(data)->reports_.raiseFullScreenRequest(true);
    // FALSE lets WebKit go on with its own full-screen change.
    return FALSE;
  }
  static gboolean leave(WebKitWebView*, gpointer data) {
    static_cast<FullScreen*>(data)->reports_.raiseFullScreenRequest(false);
    return FALSE;
  }
};

FullScreen::FullScreen(WebKitWebView* view, HtmlView& reports) : view_(view), reports_(reports) {
  g_signal_connect(view_, "enter-fullscreen", G_CALLBACK(Signals::enter), this);
  g_signal_connect(view_, "leave-fullscreen", G_CALLBACK(Signals::leave), this);
}

FullScreen::~FullScreen() { g_signal_handlers_disconnect_by_data(view_, this); }

void FullScreen::leave() {
  // Runs without a result callback; when nothing is full screen, the script does nothing.
  webkit_web_view_evaluate_javascript(view_, "if (document.fullscreenElement) document.exitFullscreen()", -1, nullptr,
                                      nullptr, nullptr, nullptr, nullptr);
}

}  // namespace velmora::html
