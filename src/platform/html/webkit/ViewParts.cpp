#include "platform/html/webkit/ViewParts.h"

#include <webkit2/webkit2.h>

#include "platform/html/webkit/WebContext.h"

namespace velmora::html {

void EndWidget::operator()(WebKitWebView* widget) const {
  webkit_web_view_stop_loading(widget);
  // A container that still holds the widget keeps it alive until the toolkit lets go of it.
  g_object_unref(widget);
}

ViewWidget newViewWidget() {
  WebKitSettings* settings = webkit_settings_new_with_settings(
      "enable-javascript", TRUE, "enable-developer-extras", FALSE, "javascript-can-open-windows-automatically", FALSE,
      nullptr);
  auto* view = WEBKIT_WEB_VIEW(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", sharedWebContext(), "settings", settings, nullptr));
  g_object_unref(settings);
  g_object_ref_sink(view);
  // Without this a page cannot ask for the camera or the microphone at all.
  webkit_settings_set_enable_media_stream(webkit_web_view_get_settings(view), TRUE);
  return ViewWidget(view);
}

struct ViewParts::Signals {
  static gboolean decidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                               gpointer data) {
    return static_cast<ViewParts*>(data)->decide(decision, type);
  }
  static gboolean scriptDialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer data) {
    return static_cast<ViewParts*>(data)->scriptDialog(dialog);
  }
};

ViewParts::ViewParts(WebKitWebView* widget, GCancellable* cancellable, HtmlView& html, ViewLoads& loads,
                     LoginKeeper* keeper)
    : view(widget),
      httpsFirst(widget,
                 [widget, &loads](const std::string& plainUri) {
                   loads.request([widget, plainUri] { webkit_web_view_load_uri(widget, plainUri.c_str()); });
                 }),
      retry(widget),
      watchdog(widget, cancellable, loads),
      responsiveness(widget, html, [&loads] { loads.endWebProcess(); }),
      otherPrograms(html),
      newWindows(widget, loads, otherPrograms),
      downloads(widget, html),
      find(widget, html),
      print(widget, html),
      fullScreen(widget, html),
      certificates(widget, html, loads),
      permissions(widget, html),
      resends(widget, html, loads),
      logins(widget),
      blocking(widget),

      formLogins(widget, html, keeper) {
  g_signal_connect(view, "decide-policy", G_CALLBACK(Signals::decidePolicy), this);
  g_signal_connect(view, "script-dialog", G_CALLBACK(Signals::scriptDialog), this);
}

ViewParts::~ViewParts() { g_signal_handlers_disconnect_by_data(view, this); }

// Content blocking decides nothing, but must learn of each navigation of the main frame before its
// document is made. WebKit does not say which frame a navigation is for: a load that the view asked
// for names the view's own address already (a frame's never does, unless it is the page itself),
// and any other one shows at the latest with the response of the main frame's document.
void ViewParts::watchNavigation(WebKitPolicyDecision* decision, int type) {
  const char* uri = nullptr;
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision))));
    if (g_strcmp0(uri, webkit_web_view_get_uri(view)) != 0) return;
  } else if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
    auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
    if (!webkit_response_policy_decision_is_main_frame_main_resource(response)) return;
    uri = webkit_uri_request_get_uri(webkit_response_policy_decision_get_request(response));
  }
  if (uri) blocking.navigating(uri);
}

bool ViewParts::decide(WebKitPolicyDecision* decision, int type) {
  watchNavigation(decision, type);
  return otherPrograms.decide(decision, type) ||
         (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && resends.decide(decision)) ||
         DownloadHandOff::decide(decision, type);
}

void ViewParts::loadStarted(std::uint64_t load) {
  watchdog.loadStarted();
  certificates.loadStarted(load);
  logins.loadStarted(load);
}

LoadVerdict::Verdict ViewParts::verdict(std::uint64_t load, bool cancelled) const {
  for (const LoadVerdict* part : {static_cast<const LoadVerdict*>(&certificates), static_cast<const LoadVerdict*>(&logins)})
    if (const auto said = part->verdict(load, cancelled); said != LoadVerdict::Verdict::AsReported) return said;
  return LoadVerdict::Verdict::AsReported;
}

std::string ViewParts::instead() {
  std::string uri = httpsFirst.instead();
  return uri.empty() ? retry.instead() : uri;
}

void ViewParts::newPage() {
  const char* uri = webkit_web_view_get_uri(view);
  blocking.newPage(uri ? uri : "");
  dialogs.newPage();
  otherPrograms.newPage();
}

bool ViewParts::scriptDialog(WebKitScriptDialog* dialog) {
  const auto verdict = dialogs.admit(dialog, watchdog.pending());
  if (verdict == ScriptDialogGate::Verdict::HoldsNavigation) watchdog.replaceSoon();
  return verdict != ScriptDialogGate::Verdict::Show;  // false: WebKit shows it in the view
}

}  // namespace velmora::html
