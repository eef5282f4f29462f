#pragma once

#include <functional>
#include <set>
#include <string>

#include "platform/html/Addresses.h"
#include "platform/html/webkit/LoopCall.h"

// Kept opaque here so that code which only holds the unit need not see WebKit's headers.
struct _WebKitWebView;
struct _GError;

namespace velmora::html {

// A host name typed without a scheme loads over https:// first. When no TLS connection can be made
// to it (the connection is refused or reset, the server speaks no TLS, or nothing answers within
// kAnswerBudgetMs) its http:// address loads instead, at once, and the host loads over http:// for
// as long as the view lives, which is the run. A certificate that cannot be trusted is no reason to
// fall back: a TLS connection was made, and the certificate gate asks the user about it.
class HttpsFirst {
 public:
  static constexpr unsigned kAnswerBudgetMs = 5000;

  // `fallBack` loads the http:// address in place of the https:// one that got no answer in time;
  // it is called from the loop.
  HttpsFirst(_WebKitWebView* view, std::function<void(const std::string& plainUri)> fallBack);
  ~HttpsFirst();
  HttpsFirst(const HttpsFirst&) = delete;
  HttpsFirst& operator=(const HttpsFirst&) = delete;

  // The address to load for what was typed: its https:// form, or its http:// form for a host that
  // has shown it speaks only plain HTTP.
  std::string addressFor(const TypedAddress& typed) const;
  // The view has just asked for the https:// form of a typed host: its answer is awaited.
  void watch(const TypedAddress& typed);
  // The view asks for something else: the load watched, if any, no longer matters.
  void forget();
  // The load watched has failed before it showed anything: the http:// address to load instead of
  // the cancelled page, or empty when the failure was no want of a TLS connection.
  std::string instead();

  // Whether an error of a load means that no TLS connection could be made.
  static bool noTlsConnection(const _GError* error);
  // Whether the page the view shows came over an encrypted connection.
  static bool cameEncrypted(_WebKitWebView* view);

 private:
  struct Signals;

  void failed(const _GError* error);
  void outOfTime();
  void rememberPlainOnly();

  _WebKitWebView* view_;
  std::function<void(const std::string&)> fallBack_;
  unsigned long changedHandler_ = 0;
  unsigned long failedHandler_ = 0;
  std::set<std::string> plainOnly_;  // hosts, in lower case
  bool watching_ = false;
  bool noTls_ = false;  // the load watched failed for want of a TLS connection
  TypedAddress watched_;
  LoopCall budget_{[this] { outOfTime(); }};
};

}  // namespace velmora::html
