/*
 * Reads the scheme at the start of an address by hand, lowering it as it goes, and sorts a link by
 * it. A link is mail for "mailto", a page for an address with no scheme or one listed in
 * kPageSchemes, and is left to another program otherwise.
 */
#include "platform/html/LinkSchemes.h"

#include <array>

namespace velmora::html {

namespace {

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The schemes WebKit loads, or refuses, itself, and the view's own.
constexpr std::array<std::string_view, 8> kPageSchemes{"http", "https", "file", "data", "blob", "about", "javascript",
                                                       "velmora"};

}  // namespace

std::string schemeOf(std::string_view address) {
  // A scheme must begin with a letter, so "1x:" has none, while "C:\x" gives "c".
  if (address.empty() || !isLetter(address.front())) return {};
  std::string scheme;
  for (char c : address) {
    if (c == ':') return scheme;
    if (!isLetter(c) && !isDigit(c) && c != '+' && c != '-' && c != '.') return {};
    scheme += lower(c);
  }
  // Text with no ":" at all, such as "localhost", has no scheme.
  return {};
}

LinkKind classifyLink(std::string_view address) {
  const std::string scheme = schemeOf(address);
  if (scheme.empty()) return LinkKind::Page;
  if (scheme == "mailto") return LinkKind::Mail;
  for (std::string_view page : kPageSchemes)
    if (scheme == page) return LinkKind::Page;
  return LinkKind::OtherProgram;
}

}  // namespace velmora::html
