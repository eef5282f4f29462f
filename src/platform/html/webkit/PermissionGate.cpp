#include "platform/html/webkit/PermissionGate.h"

#include <webkit2/webkit2.h>

#include <optional>
#include <tuple>
#include <string>
#include <utility>

namespace velmora::html {

namespace {

// The page's origin and its host, as the user knows it; nothing for a page without one.
std::optional<std::pair<std::string, std::string>> siteOf(const char* uri) {
  if (!uri) return std::nullopt;
  WebKitSecurityOrigin* origin = webkit_security_origin_new_for_uri(uri);
  if (!origin) return std::nullopt;
  gchar* text = webkit_security_origin_to_string(origin);
  const char* host = webkit_security_origin_get_host(origin);
  std::optional<std::pair<std::string, std::string>> site;
  if (text && host && *host) site = std::make_pair(std::string(text), std::string(host));
  g_free(text);
  webkit_security_origin_unref(origin);
  return site;
}

// The kind of a request the user is asked about; nothing for one that WebKit decides itself.
std::optional<Permission> kindOf(WebKitPermissionRequest* request) {
  if (WEBKIT_IS_GEOLOCATION_PERMISSION_REQUEST(request)) return Permission::Location;
  if (WEBKIT_IS_NOTIFICATION_PERMISSION_REQUEST(request)) return Permission::Notifications;
  if (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) {
    auto* media = WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request);
    if (webkit_user_media_permission_is_for_display_device(media)) return Permission::Screen;
    const bool camera = webkit_user_media_permission_is_for_video_device(media);
    const bool microphone = webkit_user_media_permission_is_for_audio_device(media);
    if (camera && microphone) return Permission::CameraAndMicrophone;
    if (camera) return Permission::Camera;
    if (microphone) return Permission::Microphone;
    return std::nullopt;
  }
  if (WEBKIT_IS_MEDIA_KEY_SYSTEM_PERMISSION_REQUEST(request)) return Permission::ProtectedContent;
  if (WEBKIT_IS_CLIPBOARD_PERMISSION_REQUEST(request)) return Permission::Clipboard;
  if (WEBKIT_IS_WEBSITE_DATA_ACCESS_PERMISSION_REQUEST(request)) return Permission::SiteData;
  if (WEBKIT_IS_DEVICE_INFO_PERMISSION_REQUEST(request)) return Permission::DeviceList;
  return std::nullopt;
}

}  // namespace

struct PermissionGate::Waiting {
  WebKitPermissionRequest* request;
  PermissionRequest question;
  Waiting(WebKitPermissionRequest* r, PermissionRequest q)
      : request(WEBKIT_PERMISSION_REQUEST(g_object_ref(r))), question(std::move(q)) {}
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
    g_object_unref(std::exchange(request, nullptr));
  }
};

struct PermissionGate::Signals {
  static gboolean permissionRequest(WebKitWebView*, WebKitPermissionRequest* request, gpointer data) {
    return static_cast<PermissionGate*>(data)->arrived(request);
  }
};

PermissionGate::PermissionGate(WebKitWebView* view, std::function<bool(const PermissionRequest&)> ask)
    : view_(view), ask_(std::move(ask)) {
  // Without this a page cannot ask for the camera or the microphone at all.
  webkit_settings_set_enable_media_stream(webkit_web_view_get_settings(view_), TRUE);
  handler_ = g_signal_connect(view_, "permission-request", G_CALLBACK(Signals::permissionRequest), this);
}

PermissionGate::~PermissionGate() {
  lifetime_.end();
  g_signal_handler_disconnect(view_, handler_);
}

bool PermissionGate::arrived(WebKitPermissionRequest* request) {
  const std::optional<Permission> kind = kindOf(request);
  if (!kind) return false;  // WebKit's own way
  PermissionRequest question;
  question.kind = *kind;
  if (WEBKIT_IS_WEBSITE_DATA_ACCESS_PERMISSION_REQUEST(request)) {
    auto* access = WEBKIT_WEBSITE_DATA_ACCESS_PERMISSION_REQUEST(request);
    const char* requesting = webkit_website_data_access_permission_request_get_requesting_domain(access);
    question.otherHost = requesting ? requesting : "";
  }
  const auto site = siteOf(webkit_web_view_get_uri(view_));
  if (!site) {
    webkit_permission_request_deny(request);  // a page without a site of its own gets nothing
    return true;
  }
  std::tie(question.site, question.host) = *site;
  waiting_.push_back(std::make_unique<Waiting>(request, std::move(question)));
  next_.whenIdle(G_PRIORITY_DEFAULT);
  return true;
}

void PermissionGate::askNext() {
  if (asking_) return;  // the one being asked calls again when answered
  const Lifetime::Watch gate = lifetime_.watch();
  while (!waiting_.empty()) {
    std::unique_ptr<Waiting> next = std::move(waiting_.front());
    waiting_.pop_front();
    const auto site = siteOf(webkit_web_view_get_uri(view_));
    if (!site || site->first != next->question.site) continue;  // the page has gone: refused
    asking_ = true;
    const bool allow = ask_(next->question);
    if (gate.ended()) return;  // the view went away while the user was asked; the request is refused
    asking_ = false;
    next->decide(allow);
  }
}

}  // namespace velmora::html
