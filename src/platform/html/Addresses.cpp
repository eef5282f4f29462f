#include "platform/html/Addresses.h"

#include <cctype>
#include <filesystem>
#include <system_error>

#include "platform/basic/RuntimeError.h"
#include "platform/html/LinkSchemes.h"

namespace velmora::html {

namespace {

// The scheme at the start of the text ("http" in "http://x"), or empty when there is none. A text
// like "localhost:8080" has no scheme: a scheme is followed by "//" or is one of those that never are.
std::string typedSchemeOf(const std::string& text) {
  std::string scheme = schemeOf(text);
  if (scheme.empty()) return {};
  const std::size_t i = scheme.size();
  if (text.compare(i + 1, 2, "//") == 0) return scheme;
  static const char* const opaque[] = {"about", "data", "mailto", "javascript", "view-source", "blob"};
  for (const char* s : opaque)
    if (scheme == s) return scheme;
  return {};
}

std::string percentEncodePath(const std::string& path) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : path) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~')
      out.push_back(static_cast<char>(c));
    else {
      out.push_back('%');
      out.push_back(hex[c >> 4]);
      out.push_back(hex[c & 15]);
    }
  }
  return out;
}

// Whether the text would be read as a "javascript:" address by a URL parser, which drops tabs and
// line breaks anywhere and control characters and blanks in front.
bool isScriptAddress(const std::string& text) {
  std::string kept;
  for (unsigned char c : text) {
    if (c == '\t' || c == '\n' || c == '\r') continue;
    if (kept.empty() && c <= ' ') continue;
    kept.push_back(static_cast<char>(std::tolower(c)));
    if (kept.size() == 11) break;
  }
  return kept == "javascript:";
}

}  // namespace

std::string resolveAddress(const std::string& typed) {
  if (typed.empty()) throw basic::RuntimeError("no address to navigate to");
  // A typed script would run in the current page's origin, which is how "paste this into your
  // address bar" scams work; links inside pages are not typed, so they are not affected.
  if (isScriptAddress(typed)) throw basic::RuntimeError("a script is not an address to navigate to");
  if (!typedSchemeOf(typed).empty()) return typed;
  std::error_code ec;
  if (!typed.empty() && (typed[0] == '/' || typed[0] == '~' || typed[0] == '.') &&
      std::filesystem::exists(typed, ec)) {
    const auto absolute = std::filesystem::absolute(typed, ec);
    return "file://" + percentEncodePath(absolute.lexically_normal().string());
  }
  return "http://" + typed;
}

}  // namespace velmora::html
