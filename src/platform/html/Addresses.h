#pragma once

#include <string>

namespace velmora::html {

// The view's own pages, compiled into the program and served under its own scheme.
inline constexpr const char* kHomePageUri = "velmora://home/";
inline constexpr const char* kCancelledPageUri = "velmora://navcancl/";
inline constexpr const char* kHomePageTitle = "Velmora Startseite";
// The title of the page shown when a navigation cannot be completed.
inline constexpr const char* kCancelledPageTitle = "Keine Seite zum Anzeigen";

// Turns a typed address into the URI to load, as a browser does: a text that starts with a scheme
// is used as it is; a path to an existing file or folder becomes a file:// URI; anything else gets
// http:// in front. Throws basic::RuntimeError for an empty text and for a "javascript:" text in
// any spelling.
std::string resolveAddress(const std::string& typed);

}  // namespace velmora::html
