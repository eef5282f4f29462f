#pragma once

#include <string>
#include <string_view>

namespace velmora::html {

// The scheme under which the view serves its own pages.
inline constexpr const char* kOwnScheme = "velmora";

// One of the view's own pages: compiled into the program, never read from a file.
struct OwnPage {
  std::string uri;
  std::string title;
  std::string html;  // UTF-8
};

// The own page at exactly this address (kHomePageUri or kCancelledPageUri), or null: no other
// address exists under the scheme.
const OwnPage* findOwnPage(std::string_view uri);

}  // namespace velmora::html
