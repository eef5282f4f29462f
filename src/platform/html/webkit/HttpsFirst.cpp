#include "platform/html/webkit/HttpsFirst.h"

#include <webkit2/webkit2.h>

#include <utility>

#include "platform/log/Log.h"

namespace velmora::html {

namespace {

// The host of an http:// address, in lower case, without the user information and the port.
std::string hostOf(const std::string& plainUri) {
  std::string rest = plainUri.substr(plainUri.find("://") + 3);
  rest = rest.substr(0, rest.find_first_of("/?#"));
  if (const std::size_t at = rest.rfind('@'); at != std::string::npos) rest = rest.substr(at + 1);
  rest = rest.substr(0, rest.find(':'));
  for (char& c : rest)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return rest;
}

}  // namespace

struct HttpsFirst::Signals {
  static void loadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    auto* self = static_cast<HttpsFirst*>(data);
    // A redirect or a response: the TLS connection was made. At the end of a load that failed the
    // view still has to learn what to load instead.
    if (event == WEBKIT_LOAD_REDIRECTED || event == WEBKIT_LOAD_COMMITTED)
      self->forget();
    else if (event == WEBKIT_LOAD_FINISHED)
      self->budget_.cancel();
  }
  static gboolean loadFailed(WebKitWebView*, WebKitLoadEvent event, gchar*, GError* error, gpointer data) {
    if (event != WEBKIT_LOAD_COMMITTED) static_cast<HttpsFirst*>(data)->failed(error);
    return FALSE;  // the view handles the failure
  }
};

HttpsFirst::HttpsFirst(WebKitWebView* view, std::function<void(const std::string&)> fallBack)
    : view_(view), fallBack_(std::move(fallBack)) {
  changedHandler_ = g_signal_connect(view_, "load-changed", G_CALLBACK(Signals::loadChanged), this);
  failedHandler_ = g_signal_connect(view_, "load-failed", G_CALLBACK(Signals::loadFailed), this);
}

HttpsFirst::~HttpsFirst() {
  g_signal_handler_disconnect(view_, changedHandler_);
  g_signal_handler_disconnect(view_, failedHandler_);
}

std::string HttpsFirst::addressFor(const TypedAddress& typed) const {
  if (!typed.plainUri.empty() && plainOnly_.count(hostOf(typed.plainUri))) return typed.plainUri;
  return typed.uri;
}

void HttpsFirst::watch(const TypedAddress& typed) {
  watched_ = typed;
  watching_ = true;
  noTls_ = false;
  budget_.after(kAnswerBudgetMs);
}

void HttpsFirst::forget() {
  watching_ = false;
  noTls_ = false;
  budget_.cancel();
}

std::string HttpsFirst::instead() {
  if (!watching_ || !noTls_) return {};
  rememberPlainOnly();
  const std::string plain = watched_.plainUri;
  forget();
  return plain;
}

bool HttpsFirst::noTlsConnection(const GError* error) {
  if (!error) return false;
  if (error->domain == G_IO_ERROR) {
    switch (error->code) {
      case G_IO_ERROR_CONNECTION_REFUSED:
      case G_IO_ERROR_CONNECTION_CLOSED:  // also a reset, and a broken pipe
      case G_IO_ERROR_TIMED_OUT: return true;
      default: return false;
    }
  }
  if (error->domain == G_TLS_ERROR) {
    // Not a certificate that failed or that the server asks of the client: TLS was spoken. Nor a
    // missing TLS library, which would send every host over plain HTTP.
    switch (error->code) {
      case G_TLS_ERROR_MISC:
      case G_TLS_ERROR_NOT_TLS:
      case G_TLS_ERROR_HANDSHAKE:
      case G_TLS_ERROR_EOF:
      case G_TLS_ERROR_INAPPROPRIATE_FALLBACK: return true;
      default: return false;
    }
  }
  return false;
}

void HttpsFirst::failed(const GError* error) {
  if (watching_ && noTlsConnection(error)) noTls_ = true;
}

void HttpsFirst::outOfTime() {
  if (!watching_) return;
  log::message("no answer over https:// in time; loading over http:// instead");
  rememberPlainOnly();
  const std::string plain = watched_.plainUri;
  forget();
  fallBack_(plain);  // may destroy the view, and this with it
}

void HttpsFirst::rememberPlainOnly() { plainOnly_.insert(hostOf(watched_.plainUri)); }

bool HttpsFirst::cameEncrypted(WebKitWebView* view) {
  GTlsCertificate* certificate = nullptr;
  GTlsCertificateFlags problems{};
  return webkit_web_view_get_tls_info(view, &certificate, &problems) && certificate;
}

}  // namespace velmora::html
