#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "platform/html/HtmlView.h"
#include "platform/html/webkit/LoadVerdict.h"

// Kept opaque here so that code which only holds the gate need not see WebKit's headers.
struct _WebKitWebView;
struct _GTlsCertificate;

namespace velmora::html {

// A page whose certificate WebKit cannot trust does not load; the user is told why and may connect
// anyway. A certificate let through is allowed for its host until the program ends (WebKit keeps
// it in memory only), so later loads of that host in this run ask nothing.
//
// The failed load waits for the user's answer, asked through the view's desk; each answer belongs to
// its own load and address, so an answer loads only when its load is still the newest request.
class CertificateGate : public LoadVerdict {
 public:
  CertificateGate(_WebKitWebView* view, HtmlView& questions, ViewLoads& loads);
  ~CertificateGate();
  CertificateGate(const CertificateGate&) = delete;
  CertificateGate& operator=(const CertificateGate&) = delete;

  // What the user is told of a certificate that failed for an address with the TLS library's flags.
  static CertificateProblem describe(const std::string& uri, _GTlsCertificate* certificate, unsigned flags);

  void loadStarted(std::uint64_t load) override { current_ = load; }
  Verdict verdict(std::uint64_t load, bool cancelled) const override;

 private:
  struct Signals;

  void refused(const std::string& uri, _GTlsCertificate* certificate, unsigned flags);

  _WebKitWebView* view_;
  HtmlView& questions_;
  ViewLoads& loads_;
  unsigned long handler_ = 0;
  std::uint64_t current_ = 0;
  std::set<std::uint64_t> awaiting_;  // loads whose certificate question waits for its answer
};

}  // namespace velmora::html
