#include "platform/contentfilter/UrlFilter.h"

#include <algorithm>
#include <cctype>

#include "platform/contentfilter/Domains.h"

namespace velmora::contentfilter {

namespace {

// The start of every address of a host and its subdomains, whatever the scheme.
constexpr std::string_view hostAnchor = "^[^:]+://+([^/:]+\\.)?";
// One separator character; both cases are written out so that case-insensitive matching cannot
// turn the negated class inside out.
constexpr std::string_view separator = "[^a-zA-Z0-9_.%-]";

UrlFilter refuse(std::string reason) { return {{}, std::move(reason)}; }

bool isRegexSyntax(char c) { return std::string_view(".+?()[]{}|\\$^*").find(c) != std::string_view::npos; }

bool isControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

}  // namespace

std::string siteUrlFilter(std::string_view site) {
  const bool subdomains = site.starts_with('*');
  if (subdomains) site.remove_prefix(1);
  std::string out(subdomains ? hostAnchor : hostAnchor.substr(0, hostAnchor.find('(')));
  for (char c : site) {
    if (c == '.') out += '\\';
    out += c;
  }
  return out + "[:/]";
}

UrlFilter patternToUrlFilter(std::string_view pattern) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string out;
  bool inHost = false;
  if (pattern.starts_with("||")) {
    pattern.remove_prefix(2);
    out = hostAnchor;
    inHost = true;
    // The host is matched in the form the address has after WebKit parsed it: lower case, punycode.
    const std::size_t end = std::min(pattern.find_first_of("/^*:?|"), pattern.size());
    if (end == 0) return refuse("pattern");
    const std::string_view host = pattern.substr(0, end);
    const bool ascii = std::all_of(host.begin(), host.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (!ascii) {
      const auto name = normalizeHost(host);
      if (!name) return refuse("pattern");
      // Only letters, digits, "-", "_" and dots remain; the dots need their escape.
      for (char c : *name) {
        if (c == '.') out += '\\';
        out += c;
      }
      pattern.remove_prefix(end);
    }
  } else if (pattern.starts_with('|')) {
    pattern.remove_prefix(1);
    out = "^";
  }
  const bool endAnchor = pattern.ends_with('|');
  if (endAnchor) pattern.remove_suffix(1);
  if (out.empty())
    while (pattern.starts_with('*')) pattern.remove_prefix(1);
  if (!endAnchor)
    while (pattern.ends_with('*')) pattern.remove_suffix(1);

  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const auto c = static_cast<unsigned char>(pattern[i]);
    const bool last = i + 1 == pattern.size();
    if (c == '*') {
      if (!out.ends_with(".*")) out += ".*";
      inHost = false;
    } else if (c == '^') {
      if (inHost) {
        // A host is always followed by its port or its path.
        out += "[:/]";
      } else if (last) {
        out += "(";
        out += separator;
        out += endAnchor ? ")?" : ".*)?";
        out += "$";
      } else {
        out += separator;
      }
      inHost = false;
    } else if (isControl(c)) {
      return refuse("pattern");
    } else if (c >= 0x80) {
      // WebKit matches addresses in their parsed form, where such bytes are percent-encoded.
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 0xF];
    } else {
      if (c == '/') inHost = false;
      if (isRegexSyntax(static_cast<char>(c))) out += '\\';
      out += static_cast<char>(c);
    }
  }
  if (endAnchor && !out.ends_with('$')) out += '$';
  if (out.empty() || out == "^" || out == "$" || out == "^$") return {".*", {}};
  return {out, {}};
}

UrlFilter regexToUrlFilter(std::string_view regex) {
  std::string out;
  std::size_t i = 0;
  if (regex.starts_with('^')) {
    out += '^';
    i = 1;
  }
  int depth = 0;
  bool inClass = false;
  bool canRepeat = false;  // whether the last thing written is an atom that a quantifier may follow
  for (; i < regex.size(); ++i) {
    const char c = regex[i];
    if (static_cast<unsigned char>(c) >= 0x80 || isControl(static_cast<unsigned char>(c))) return refuse("regex");
    if (c == '\\') {
      if (++i == regex.size()) return refuse("regex");
      const char e = regex[i];
      if (e == 'd') {
        out += inClass ? "0-9" : "[0-9]";
      } else if (e == 'w') {
        out += inClass ? "a-zA-Z0-9_" : "[a-zA-Z0-9_]";
      } else if (std::isalnum(static_cast<unsigned char>(e)) || static_cast<unsigned char>(e) >= 0x80 ||
                 isControl(static_cast<unsigned char>(e))) {
        return refuse("regex");  // other classes, assertions, back references, code escapes
      } else if (e == '/') {
        out += '/';
      } else {
        out += '\\';
        out += e;
      }
      canRepeat = !inClass;
      continue;
    }
    if (inClass) {
      if (c == ']') {
        if (out.ends_with('[') || out.ends_with("[^")) return refuse("regex");  // an empty class
        inClass = false;
        canRepeat = true;
      }
      out += c;
      continue;
    }
    switch (c) {
      case '[':
        out += '[';
        inClass = true;
        if (i + 1 < regex.size() && regex[i + 1] == '^') out += regex[++i];
        canRepeat = false;
        break;
      case '(':
        if (i + 1 < regex.size() && regex[i + 1] == '?') {
          if (i + 2 < regex.size() && regex[i + 2] == ':') {
            i += 2;
          } else {
            return refuse("regex");  // lookaround and named groups
          }
        }
        out += '(';
        ++depth;
        canRepeat = false;
        break;
      case ')':
        if (--depth < 0) return refuse("regex");
        out += ')';
        canRepeat = true;
        break;
      case '*':
      case '+':
      case '?':
        if (!canRepeat) return refuse("regex");
        out += c;
        // A lazy quantifier matches the same addresses as a greedy one.
        if (i + 1 < regex.size() && regex[i + 1] == '?') ++i;
        canRepeat = false;
        break;
      case '$':
        if (i + 1 != regex.size()) return refuse("regex");
        out += '$';
        canRepeat = false;
        break;
      case '|':
      case '{':
      case '^':
        return refuse("regex");
      case '}':
      case ']':
        out += '\\';
        out += c;
        canRepeat = true;
        break;
      default:
        out += c;
        canRepeat = true;
        break;
    }
  }
  if (inClass || depth != 0) return refuse("regex");
  if (out.empty() || out == "^" || out == "$" || out == "^$") return refuse("regex");
  return {out, {}};
}

std::optional<std::string> wholeHostOf(std::string_view pattern) {
  if (!pattern.starts_with("||") || !pattern.ends_with('^')) return std::nullopt;
  const std::string_view host = pattern.substr(2, pattern.size() - 3);
  if (host.find_first_of("/^*:?|") != std::string_view::npos) return std::nullopt;
  return normalizeHost(host);
}

}  // namespace velmora::contentfilter
