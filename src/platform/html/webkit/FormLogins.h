#pragma once

#include <optional>

#include "platform/html/HtmlView.h"
#include "platform/html/LoginKeeper.h"
#include "platform/html/webkit/GuardedCallback.h"

// Kept opaque here so that code which only holds the part need not see WebKit's headers.
struct _WebKitWebView;
struct _WebKitUserMessage;

namespace velmora::html {

// The view's side of the logins of web forms. The program's part in the page's process reports
// each login form that comes to be and each form with a password that is sent; this part answers
// the first with the logins to fill in, and asks about the second through the view's desk once the
// page the form loads has committed. A view without a keeper (a run that keeps no saved data), or
// whose web context keeps nothing, neither fills nor asks.
class FormLogins {
 public:
  FormLogins(_WebKitWebView* view, HtmlView& questions, LoginKeeper* keeper);
  ~FormLogins();
  FormLogins(const FormLogins&) = delete;
  FormLogins& operator=(const FormLogins&) = delete;

 private:
  struct Signals;

  bool received(_WebKitUserMessage* message);
  void loginForm(_WebKitUserMessage* message);
  void formSent(_WebKitUserMessage* message);
  void committed();
  void askWhenReady();

  _WebKitWebView* view_;
  HtmlView& questions_;
  LoginKeeper* keeper_;
  // The latest login sent, until the page it loads has committed and the keyring has answered.
  struct Sent {
    std::optional<SaveDecision> decision;
    bool committed = false;
  };
  std::optional<Sent> sent_;
  Lifetime lifetime_;  // the keyring may answer after the view has gone
};

}  // namespace velmora::html
