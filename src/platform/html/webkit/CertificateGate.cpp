/*
 * Turns WebKit's refusal of an untrusted certificate into a question to the user, and the user's
 * answer into a new load. The view's load-failed-with-tls-errors signal reaches refused, which
 * marks the current load as awaiting, describes the certificate and asks through the HtmlView.
 * While the load stays in awaiting_, verdict reports AwaitsAnswer instead of the failure. The
 * answer removes the mark, may allow the certificate for its host on the view's context, and
 * passes the load's number to loadIfNewest. loadStarted must run before a failure so that current_
 * names the failed load.
 */
#include "platform/html/webkit/CertificateGate.h"

#include <webkit2/webkit2.h>

#include <cctype>
#include <memory>
#include <utility>

#include "platform/html/Addresses.h"
#include "platform/html/webkit/UriHost.h"

namespace velmora::html {

namespace {

// Takes over the GDateTime returned by the certificate getters and unrefs it; a null time gives 0.
std::int64_t unixTime(GDateTime* time) {
  if (!time) return 0;
  const std::int64_t seconds = g_date_time_to_unix(time);
  g_date_time_unref(time);
  return seconds;
}

// Copies a GLib-allocated string and frees it, so a getter's result can be passed straight in;
// null gives an empty string.
std::string ownedText(gchar* text) {
  std::string copy = text ? text : "";
  g_free(text);
  return copy;
}

// Hashes the certificate's DER bytes and formats the hex as upper-case pairs joined by colons,
// e.g. hex "ab01" becomes "AB:01"; a certificate without DER data gives an empty string.
std::string sha256Fingerprint(GTlsCertificate* certificate) {
  GByteArray* der = nullptr;
  g_object_get(certificate, "certificate", &der, nullptr);
  if (!der) return {};
  const std::string hex = ownedText(g_compute_checksum_for_data(G_CHECKSUM_SHA256, der->data, der->len));
  g_byte_array_unref(der);
  std::string pairs;
  // Stepping by two and stopping before a lone last character keeps every pair whole.
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    if (!pairs.empty()) pairs += ':';
    pairs += static_cast<char>(std::toupper(static_cast<unsigned char>(hex[i])));
    pairs += static_cast<char>(std::toupper(static_cast<unsigned char>(hex[i + 1])));
  }
  return pairs;
}

}  // namespace

struct CertificateGate::Signals {
  static gboolean tlsErrors(WebKitWebView*, gchar* uri, GTlsCertificate* certificate, GTlsCertificateFlags flags,
                            gpointer data) {
    static_cast<CertificateGate*>(data)->refused(uri ? uri : "", certificate, flags);
    return TRUE;  // the view shows what follows; WebKit's own failure is not reported
  }
};

CertificateGate::CertificateGate(WebKitWebView* view, HtmlView& questions, ViewLoads& loads)
    : view_(view), questions_(questions), loads_(loads) {
  // The handler id is kept so that the destructor can disconnect it, because the signal carries a
  // raw pointer to this gate.
  handler_ = g_signal_connect(view_, "load-failed-with-tls-errors", G_CALLBACK(Signals::tlsErrors), this);
}

CertificateGate::~CertificateGate() { g_signal_handler_disconnect(view_, handler_); }

LoadVerdict::Verdict CertificateGate::verdict(std::uint64_t load, bool) const {
  // A load whose question is still open is not reported as failed; every other load keeps the
  // outcome WebKit reported.
  return awaiting_.contains(load) ? Verdict::AwaitsAnswer : Verdict::AsReported;
}

CertificateProblem CertificateGate::describe(const std::string& uri, GTlsCertificate* certificate, unsigned flags) {
  CertificateProblem problem;
  problem.host = hostOf(uri);
  // Each set TLS flag adds one fault in this fixed order, so a certificate that is both expired
  // and of unknown issuer lists UnknownIssuer, then Expired.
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
  // Flags that match no entry of the table still give one fault, so the list of faults is never
  // empty.
  if (problem.faults.empty()) problem.faults.push_back(CertificateFault::Other);
  // A revoked certificate or an insecure algorithm may not be let through; any other fault may.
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
  // The failure is taken to belong to the load that started last; its number is captured so that a
  // later navigation does not redirect the answer.
  const std::uint64_t load = current_;
  awaiting_.insert(load);
  // The answer comes later than the signal, so the callback holds its own reference to the
  // certificate, which is dropped when the last copy of the callback goes.
  std::shared_ptr<GTlsCertificate> kept(certificate ? G_TLS_CERTIFICATE(g_object_ref(certificate)) : nullptr,
                                        [](GTlsCertificate* c) { if (c) g_object_unref(c); });
  CertificateProblem problem = describe(uri, certificate, flags);
  // Connecting also needs a certificate to allow and a host to allow it for; an address with no
  // host can only be cancelled.
  const bool mayConnect = problem.mayConnectAnyway && certificate && !problem.host.empty();
  const std::string host = problem.host;
  questions_.ask(std::move(problem), [this, load, uri, kept, mayConnect, host](bool yes) {
    awaiting_.erase(load);
    const bool connect = yes && mayConnect;
    // The certificate is allowed on the view's web context before the reload, so the new load of
    // the same address passes the check.
    if (connect)
      webkit_web_context_allow_tls_certificate_for_host(webkit_web_view_get_context(view_), kept.get(), host.c_str());
    // A refusal, or a yes that may not connect, loads the cancelled page instead of the address.
    loads_.loadIfNewest(load, connect ? uri : std::string(kCancelledPageUri));
  });
}

}  // namespace velmora::html
