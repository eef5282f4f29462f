/*
 * Turns requests for a new window into loads in this view. WebKit's "create" signal and the link
 * menu both reach openHere, which hands other programs' links on and queues the rest behind the
 * view's other requests.
 */
#include "platform/html/webkit/NewWindows.h"

#include <webkit2/webkit2.h>

#include <memory>

namespace velmora::html {

struct NewWindows::Signals {
  static GtkWidget* create(WebKitWebView*, WebKitNavigationAction* action, gpointer data) {
    if (webkit_navigation_action_is_user_gesture(action))
      static_cast<NewWindows*>(data)->openHere(webkit_navigation_action_get_request(action));
    return nullptr;  // no second view
  }
};

NewWindows::NewWindows(WebKitWebView* view, ViewLoads& loads, OtherProgramLinks& otherPrograms)
    : view_(view),
      loads_(loads),
      otherPrograms_(otherPrograms),
      menu_(view, [this](const std::string& uri) {
        WebKitURIRequest* request = webkit_uri_request_new(uri.c_str());
        openHere(request);
        g_object_unref(request);
      }) {
  g_signal_connect(view_, "create", G_CALLBACK(Signals::create), this);
}

NewWindows::~NewWindows() { g_signal_handlers_disconnect_by_data(view_, this); }

void NewWindows::openHere(WebKitURIRequest* request) {
  if (const gchar* uri = webkit_uri_request_get_uri(request); uri && OtherProgramLinks::isForOtherProgram(uri))
    return otherPrograms_.handOn(uri);
  // The load runs later, so the lambda holds its own reference to the request. It is a shared_ptr
  // because std::function needs a copyable callable.
  std::shared_ptr<WebKitURIRequest> kept(WEBKIT_URI_REQUEST(g_object_ref(request)), g_object_unref);
  loads_.request([view = view_, kept] { webkit_web_view_load_request(view, kept.get()); });
}

}  // namespace velmora::html
