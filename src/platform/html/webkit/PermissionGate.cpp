/*
 * Routes each permission request that WebKit raises on the view to the user through the HtmlView's
 * ask. The signal handler passes the request to arrived. arrived names its kind with kindOf and
 * reads the shown page's origin with siteOf. It then returns false to leave the request to WebKit,
 * denies it at once, or hands a question to the desk. A shared Waiting keeps the request alive
 * until the answer callback decides it; when the last holder lets go, a request still undecided is
 * denied.
 */
#include "platform/html/webkit/PermissionGate.h"

#include <webkit2/webkit2.h>

#include <memory>
#include <optional>
#include <tuple>
#include <string>
#include <utility>

namespace velmora::html {

namespace {

// The page's origin and its host, as the user knows it; nothing for a page without one.
std::optional<std::pair<std::string, std::string>> siteOf(const char* uri) {
  // A view with no address has no origin to ask about.
  if (!uri) return std::nullopt;
  WebKitSecurityOrigin* origin = webkit_security_origin_new_for_uri(uri);
  if (!origin) return std::nullopt;
  gchar* text = webkit_security_origin_to_string(origin);
  const char* host = webkit_security_origin_get_host(origin);
  std::optional<std::pair<std::string, std::string>> site;
  // Both the origin's text and a non-empty host are needed; an origin without a host gives no
  // site, and the request is then denied.
  if (text && host && *host) site = std::make_pair(std::string(text), std::string(host));
  // The string and the origin are both released before returning, whether or not a site was found.
  g_free(text);
  webkit_security_origin_unref(origin);
  return site;
}

// The kind of a request the user is asked about; nothing for one that WebKit decides itself.
std::optional<Permission> kindOf(WebKitPermissionRequest* request) {
  if (WEBKIT_IS_GEOLOCATION_PERMISSION_REQUEST(request)) return Permission::Location;
  if (WEBKIT_IS_NOTIFICATION_PERMISSION_REQUEST(request)) return Permission::Notifications;
  // A display request is checked first, so it is named Screen whatever else it asks for.
  if (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) {
    auto* media = WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request);
    if (webkit_user_media_permission_is_for_display_device(media)) return Permission::Screen;
    const bool camera = webkit_user_media_permission_is_for_video_device(media);
    const bool microphone = webkit_user_media_permission_is_for_audio_device(media);
    if (camera && microphone) return Permission::CameraAndMicrophone;
    if (camera) return Permission::Camera;
    if (microphone) return Permission::Microphone;
    // A media request for neither display, camera nor microphone is left to WebKit.
    return std::nullopt;
  }
  if (WEBKIT_IS_MEDIA_KEY_SYSTEM_PERMISSION_REQUEST(request)) return Permission::ProtectedContent;
  if (WEBKIT_IS_CLIPBOARD_PERMISSION_REQUEST(request)) return Permission::Clipboard;
  if (WEBKIT_IS_WEBSITE_DATA_ACCESS_PERMISSION_REQUEST(request)) return Permission::SiteData;
  if (WEBKIT_IS_DEVICE_INFO_PERMISSION_REQUEST(request)) return Permission::DeviceList;
  // Any other request type is left for WebKit to decide.
  return std::nullopt;
}

}  // namespace

// Takes its own reference to the request, so the request outlives the signal while the user is
// asked.
struct PermissionGate::Waiting {
  WebKitPermissionRequest* request;
  explicit Waiting(WebKitPermissionRequest* r) : request(WEBKIT_PERMISSION_REQUEST(g_object_ref(r))) {}
  // A request that never got its answer is refused.
  ~Waiting() {
    if (request) decide(false);
  }
  Waiting(const Waiting&) = delete;
  Waiting& operator=(const Waiting&) = delete;
  void decide(bool allow) {
    if (allow)
      webkit_permission_request_allow(request);
    else
      webkit_permission_request_deny(request);
    // Clearing the pointer marks the request as decided, so the destructor leaves it alone.
    g_object_unref(std::exchange(request, nullptr));
  }
};

struct PermissionGate::Signals {
  static gboolean permissionRequest(WebKitWebView*, WebKitPermissionRequest* request, gpointer data) {
    // The return tells WebKit whether the request is handled here; false lets WebKit apply its
    // default.
    return static_cast<PermissionGate*>(data)->arrived(request);
  }
};

PermissionGate::PermissionGate(WebKitWebView* view, HtmlView& questions) : view_(view), questions_(questions) {
  // The gate is the signal's user data, so it must outlive the connection that the destructor
  // removes.
  handler_ = g_signal_connect(view_, "permission-request", G_CALLBACK(Signals::permissionRequest), this);
}

PermissionGate::~PermissionGate() { g_signal_handler_disconnect(view_, handler_); }

bool PermissionGate::arrived(WebKitPermissionRequest* request) {
  const std::optional<Permission> kind = kindOf(request);
  if (!kind) return false;  // WebKit's own way
  PermissionRequest question;
  question.kind = *kind;
  // For site-data access, the question also names the domain that asks, or is empty when WebKit
  // gives none.
  if (WEBKIT_IS_WEBSITE_DATA_ACCESS_PERMISSION_REQUEST(request)) {
    auto* access = WEBKIT_WEBSITE_DATA_ACCESS_PERMISSION_REQUEST(request);
    const char* requesting = webkit_website_data_access_permission_request_get_requesting_domain(access);
    question.otherHost = requesting ? requesting : "";
  }
  // The site comes from the view's current address, not from the request.
  const auto site = siteOf(webkit_web_view_get_uri(view_));
  if (!site) {
    webkit_permission_request_deny(request);  // a page without a site of its own gets nothing
    return true;
  }
  std::tie(question.site, question.host) = *site;
  // Shared, because the answer callback may be copied; the request is decided through whichever
  // copy runs.
  const auto waiting = std::make_shared<Waiting>(request);
  // The origin is copied before question is moved into ask, since the later check still needs it.
  const std::string asker = question.site;
  questions_.ask(
      std::move(question), [waiting](bool allow) { waiting->decide(allow); },
      [this, asker] {
        // Holds only while the view still shows the origin that asked; another page's origin makes
        // the check fail.
        const auto shown = siteOf(webkit_web_view_get_uri(view_));
        return shown && shown->first == asker;
      });
  // True tells WebKit the request is handled here, even though the answer comes later.
  return true;
}

}  // namespace velmora::html
