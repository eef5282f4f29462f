#pragma once

#include <cstdint>
#include <optional>

#include "platform/html/webkit/LoadVerdict.h"

// Kept opaque here so that code which only holds the unit need not see WebKit's headers.
struct _WebKitWebView;
struct _WebKitAuthenticationRequest;

namespace velmora::html {

// The login dialog that WebKit shows in the view when a site asks for HTTP authentication closes
// with Esc as with its Cancel button: either way the request is cancelled, and the load whose login
// the user refused is a navigation that could not be completed, not one that was merely cancelled.
class LoginEscape : public LoadVerdict {
 public:
  explicit LoginEscape(_WebKitWebView* view);
  ~LoginEscape();
  LoginEscape(const LoginEscape&) = delete;
  LoginEscape& operator=(const LoginEscape&) = delete;

  void loadStarted(std::uint64_t load) override { current_ = load; }
  Verdict verdict(std::uint64_t load, bool cancelled) const override {
    return cancelled && refused_ == load ? Verdict::Failed : Verdict::AsReported;
  }

 private:
  struct Signals;

  void asked(_WebKitAuthenticationRequest* request);
  void forget();
  bool escapePressed();

  _WebKitWebView* view_;
  std::uint64_t current_ = 0;
  std::optional<std::uint64_t> refused_;  // the load whose login the user refused
  _WebKitAuthenticationRequest* open_ = nullptr;  // the request whose dialog shows now
  unsigned long askedHandler_ = 0;
  unsigned long keyHandler_ = 0;
  unsigned long endedHandlers_[2] = {0, 0};
};

}  // namespace velmora::html
