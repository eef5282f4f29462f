#pragma once

#include <ostream>
#include <string>

namespace velmora::html {

// A page event as the window would see it: which event, and the location and title at that moment.
struct Seen {
  std::string event;
  std::string url;
  std::string title;
  bool operator==(const Seen&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Seen& s) {
  return os << s.event << " [" << s.url << "] \"" << s.title << "\"";
}

}  // namespace velmora::html
