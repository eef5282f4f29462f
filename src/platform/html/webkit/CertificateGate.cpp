#include "platform/html/webkit/CertificateGate.h"

#include <webkit2/webkit2.h>

#include <cctype>
#include <utility>

#include "platform/html/webkit/GuardedCallback.h"

namespace velmora::html {

namespace {

std::int64_t unixTime(GDateTime* time) {
  if (!time) return 0;
  const std::int64_t seconds = g_date_time_to_unix(time);
  g_date_time_unref(time);
  return seconds;
}

std::string ownedText(gchar* text) {
  std::string copy = text ? text : "";
  g_free(text);
  return copy;
}

std::string sha256Fingerprint(GTlsCertificate* certificate) {
  GByteArray* der = nullptr;
  g_object_get(certificate, "certificate", &der, nullptr);
  if (!der) return {};
  const std::string hex = ownedText(g_compute_checksum_for_data(G_CHECKSUM_SHA256, der->data, der->len));
  g_byte_array_unref(der);
  std::string pairs;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    if (!pairs.empty()) pairs += ':';
    pairs += static_cast<char>(std::toupper(static_cast<unsigned char>(hex[i])));
    pairs += static_cast<char>(std::toupper(static_cast<unsigned char>(hex[i + 1])));
  }
  return pairs;
}

std::string hostOf(const std::string& uri) {
  GUri* parsed = g_uri_parse(uri.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!parsed) return {};
  const char* host = g_uri_get_host(parsed);
  std::string text = host ? host : "";
  g_uri_unref(parsed);
  return text;
}

}  // namespace

struct CertificateGate::Signals {
  static gboolean tlsErrors(WebKitWebView*, gchar* uri, GTlsCertificate* certificate, GTlsCertificateFlags flags,
                            gpointer data) {
    static_cast<CertificateGate*>(data)->refused(uri ? uri : "", certificate, flags);
    return TRUE;  // the view shows what follows; WebKit's own failure is not reported
  }
};

CertificateGate::CertificateGate(WebKitWebView* view, std::function<bool(const CertificateProblem&)> ask,
                                 std::function<void(const std::string&)> failed,
                                 std::function<void(const std::string&, bool)> answered)
    : view_(view), ask_(std::move(ask)), failed_(std::move(failed)), answered_(std::move(answered)) {
  handler_ = g_signal_connect(view_, "load-failed-with-tls-errors", G_CALLBACK(Signals::tlsErrors), this);
}

CertificateGate::~CertificateGate() {
  lifetime_.end();
  g_signal_handler_disconnect(view_, handler_);
  forgetPending();
}

CertificateProblem CertificateGate::describe(const std::string& uri, GTlsCertificate* certificate, unsigned flags) {
  CertificateProblem problem;
  problem.host = hostOf(uri);
  const std::pair<GTlsCertificateFlags, CertificateFault> named[] = {
      {G_TLS_CERTIFICATE_UNKNOWN_CA, CertificateFault::UnknownIssuer},
      {G_TLS_CERTIFICATE_BAD_IDENTITY, CertificateFault::WrongHost},
      {G_TLS_CERTIFICATE_NOT_ACTIVATED, CertificateFault::NotYetValid},
      {G_TLS_CERTIFICATE_EXPIRED, CertificateFault::Expired},
      {G_TLS_CERTIFICATE_REVOKED, CertificateFault::Revoked},
      {G_TLS_CERTIFICATE_INSECURE, CertificateFault::InsecureAlgorithm},
      {G_TLS_CERTIFICATE_GENERIC_ERROR, CertificateFault::Other},
  };
  for (const auto& [flag, fault] : named)
    if (flags & flag) problem.faults.push_back(fault);
  if (problem.faults.empty()) problem.faults.push_back(CertificateFault::Other);
  problem.mayConnectAnyway = !(flags & (G_TLS_CERTIFICATE_REVOKED | G_TLS_CERTIFICATE_INSECURE));
  if (certificate) {
    problem.subject = ownedText(g_tls_certificate_get_subject_name(certificate));
    problem.issuer = ownedText(g_tls_certificate_get_issuer_name(certificate));
    problem.validFrom = unixTime(g_tls_certificate_get_not_valid_before(certificate));
    problem.validUntil = unixTime(g_tls_certificate_get_not_valid_after(certificate));
    problem.sha256 = sha256Fingerprint(certificate);
  }
  return problem;
}

void CertificateGate::refused(const std::string& uri, GTlsCertificate* certificate, unsigned flags) {
  forgetPending();
  pendingUri_ = uri;
  pendingCertificate_ = certificate ? G_TLS_CERTIFICATE(g_object_ref(certificate)) : nullptr;
  pendingFlags_ = flags;
  failed_(uri);
  question_.whenIdle(G_PRIORITY_DEFAULT);
}

void CertificateGate::askNow() {
  // A failure that comes while the user answers another waits for that answer.
  if (asking_ || pendingUri_.empty()) return;
  const std::string uri = std::exchange(pendingUri_, {});
  GTlsCertificate* certificate = std::exchange(pendingCertificate_, nullptr);
  const CertificateProblem problem = describe(uri, certificate, pendingFlags_);
  asking_ = true;
  const Lifetime::Watch gate = lifetime_.watch();
  const bool yes = ask_(problem);
  if (gate.ended()) {  // the view went away while the user was asked
    if (certificate) g_object_unref(certificate);
    return;
  }
  asking_ = false;
  const bool connect = yes && problem.mayConnectAnyway && certificate && !problem.host.empty();
  if (connect)
    webkit_web_context_allow_tls_certificate_for_host(webkit_web_view_get_context(view_), certificate,
                                                      problem.host.c_str());
  if (certificate) g_object_unref(certificate);
  answered_(uri, connect);
  if (!pendingUri_.empty()) question_.whenIdle(G_PRIORITY_DEFAULT);
}

void CertificateGate::forgetPending() {
  pendingUri_.clear();
  if (pendingCertificate_) g_object_unref(std::exchange(pendingCertificate_, nullptr));
}

}  // namespace velmora::html
