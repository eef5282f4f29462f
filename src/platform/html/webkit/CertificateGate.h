#pragma once

#include <functional>
#include <string>

#include "platform/html/PageQuestions.h"
#include "platform/html/webkit/GuardedCallback.h"
#include "platform/html/webkit/LoopCall.h"

// Kept opaque here so that code which only holds the gate need not see WebKit's headers.
struct _WebKitWebView;
struct _GTlsCertificate;

namespace velmora::html {

// A page whose certificate WebKit cannot trust does not load; the user is told why and may connect
// anyway. A certificate let through is allowed for its host until the program ends (WebKit keeps
// it in memory only), so later loads of that host in this run ask nothing.
class CertificateGate {
 public:
  // `failed` is told at once that the load of an address failed on its certificate; `answered`
  // follows from the loop once `ask` has had the user's answer (true: the certificate is now
  // allowed and the address may load again).
  CertificateGate(_WebKitWebView* view, std::function<bool(const CertificateProblem&)> ask,
                  std::function<void(const std::string& uri)> failed,
                  std::function<void(const std::string& uri, bool connect)> answered);
  ~CertificateGate();
  CertificateGate(const CertificateGate&) = delete;
  CertificateGate& operator=(const CertificateGate&) = delete;

  // What the user is told of a certificate that failed for an address with the TLS library's flags.
  static CertificateProblem describe(const std::string& uri, _GTlsCertificate* certificate, unsigned flags);

 private:
  struct Signals;

  void refused(const std::string& uri, _GTlsCertificate* certificate, unsigned flags);
  void askNow();
  void forgetPending();

  _WebKitWebView* view_;
  std::function<bool(const CertificateProblem&)> ask_;
  std::function<void(const std::string&)> failed_;
  std::function<void(const std::string&, bool)> answered_;
  unsigned long handler_ = 0;

  // The latest failure not yet asked about; a newer one replaces it.
  std::string pendingUri_;
  _GTlsCertificate* pendingCertificate_ = nullptr;
  unsigned pendingFlags_ = 0;
  bool asking_ = false;
  Lifetime lifetime_;  // the question waits for the user in a loop of its own
  LoopCall question_{[this] { askNow(); }};
};

}  // namespace velmora::html
