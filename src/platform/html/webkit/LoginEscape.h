#pragma once

#include <functional>

// Kept opaque here so that code which only holds the unit need not see WebKit's headers.
struct _WebKitWebView;
struct _WebKitAuthenticationRequest;

namespace velmora::html {

// The login dialog that WebKit shows in the view when a site asks for HTTP authentication closes
// with Esc as with its Cancel button: either way the request is cancelled, and the view learns that
// the user refused the login, which ends that navigation.
class LoginEscape {
 public:
  // `refused` is called when the user has refused a login (Esc or Cancel), before WebKit ends the load.
  LoginEscape(_WebKitWebView* view, std::function<void()> refused);
  ~LoginEscape();
  LoginEscape(const LoginEscape&) = delete;
  LoginEscape& operator=(const LoginEscape&) = delete;

 private:
  struct Signals;

  void asked(_WebKitAuthenticationRequest* request);
  void forget();
  bool escapePressed();

  _WebKitWebView* view_;
  std::function<void()> refused_;
  _WebKitAuthenticationRequest* open_ = nullptr;  // the request whose dialog shows now
  unsigned long askedHandler_ = 0;
  unsigned long keyHandler_ = 0;
  unsigned long endedHandlers_[2] = {0, 0};
};

}  // namespace velmora::html
