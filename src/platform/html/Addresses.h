#pragma once

#include <functional>
#include <string>

namespace velmora::html {

// The view's own pages, compiled into the program and served under its own scheme.
inline constexpr const char* kHomePageUri = "velmora://home/";
inline constexpr const char* kCancelledPageUri = "velmora://navcancl/";
inline constexpr const char* kHomePageTitle = "Velmora Startseite";
// The title of the page shown when a navigation cannot be completed.
inline constexpr const char* kCancelledPageTitle = "Keine Seite zum Anzeigen";

// What a typed text leads to.
struct TypedAddress {
  std::string uri;       // what to load
  // For a host name typed without a scheme, which is tried over https:// first: the http:// address
  // to load instead when no TLS connection can be made. Empty for everything else.
  std::string plainUri;
  bool search = false;   // the text goes to the search site
};

// Tells whether a program of the desktop handles links with the scheme (given in lower case).
using SchemeHandled = std::function<bool(const std::string& scheme)>;

// Reads a typed text as a browser does. An address is a text with a scheme (one followed by "//",
// one that never is, such as "mailto:" or "tel:", or one that a program of the desktop handles), an
// existing path (as a file:// URI), an IPv4 address or an IPv6 address in brackets, "localhost", a
// host with a port, a text ending in "/", or a host name whose last label is a public suffix or a
// local one (".local", ".lan", ".home.arpa", ".internal", ".localhost", ".test"). A text with a
// scheme is used as it is; another address gets http:// in front, except a host name without a
// port that is not local, which gets https:// and keeps the http:// form as plainUri. Anything
// else, and a text that begins with "?", is searched for on the search site (a host name):
// https://SITE/?q= and the percent-encoded text. Throws basic::RuntimeError for an empty text, for
// a "javascript:" text in any spelling, and for a search without a search site.
TypedAddress readTypedAddress(const std::string& typed, const std::string& searchSite,
                              const SchemeHandled& desktopHandles = {});

// The URI that readTypedAddress loads first.
std::string resolveAddress(const std::string& typed, const std::string& searchSite = {});

}  // namespace velmora::html
