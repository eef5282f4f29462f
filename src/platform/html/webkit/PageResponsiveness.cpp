/*
 * Passes WebKit's responsiveness property on to an UnresponsivePage. That unit is given the app's
 * loop, the view's question desk, a getter for the current page's host, and the call that ends the
 * process.
 */
#include "platform/html/webkit/PageResponsiveness.h"

#include <webkit2/webkit2.h>

#include <utility>

#include "platform/forms/Application.h"
#include "platform/forms/Form.h"

namespace velmora::html {

struct PageResponsiveness::Signals {
  static void responsivenessNotified(GObject* view, GParamSpec*, gpointer data) {
    // Reads the property afresh on each notification, so the unit gets the state current at that
    // moment.
    static_cast<PageResponsiveness*>(data)->page_.responsivenessChanged(
        webkit_web_view_get_is_web_process_responsive(WEBKIT_WEB_VIEW(view)));
  }
};

PageResponsiveness::PageResponsiveness(WebKitWebView* view, HtmlView& html, std::function<void()> endProcess)
    : view_(view),
      page_(html.form().app().loop(), html.questionDesk(), [view] { return hostOf(webkit_web_view_get_uri(view)); },
            std::move(endProcess)) {
  g_signal_connect(view_, "notify::is-web-process-responsive", G_CALLBACK(Signals::responsivenessNotified), this);
}

PageResponsiveness::~PageResponsiveness() { g_signal_handlers_disconnect_by_data(view_, this); }

std::string PageResponsiveness::hostOf(const char* uri) {
  if (!uri) return "";
  std::string host;
  if (GUri* parsed = g_uri_parse(uri, G_URI_FLAGS_NON_DNS, nullptr)) {
    if (const char* h = g_uri_get_host(parsed)) host = h;
    g_uri_unref(parsed);
  }
  // An address without a host (a file's) holds no user information either; it names the page best.
  return host.empty() ? uri : host;
}

}  // namespace velmora::html
