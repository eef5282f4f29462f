#include "platform/html/Addresses.h"

#include <arpa/inet.h>
#include <libpsl.h>

#include <array>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "platform/basic/RuntimeError.h"
#include "platform/html/LinkSchemes.h"

namespace velmora::html {

namespace {

// The scheme at the start of the text ("http" in "http://x"), or empty when there is none. A text
// like "localhost:8080" has no scheme: a scheme is followed by "//", is one of those that never
// are, or is one that a program of the desktop handles.
std::string typedSchemeOf(const std::string& text, const SchemeHandled& desktopHandles) {
  std::string scheme = schemeOf(text);
  if (scheme.empty()) return {};
  const std::size_t i = scheme.size();
  if (text.compare(i + 1, 2, "//") == 0) return scheme;
  static constexpr std::array<std::string_view, 14> opaque{
      "about", "data", "mailto", "javascript", "view-source", "blob", "tel",
      "sms",   "sip",  "sips",   "callto",     "xmpp",        "magnet", "geo"};
  for (std::string_view s : opaque)
    if (scheme == s) return scheme;
  if (desktopHandles && desktopHandles(scheme)) return scheme;
  return {};
}

bool unreserved(unsigned char c) { return std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~'; }

std::string percentEncode(std::string_view text, std::string_view alsoKept) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    if ((c < 0x80 && unreserved(c)) || (c != 0 && alsoKept.find(static_cast<char>(c)) != std::string_view::npos)) {
      out.push_back(static_cast<char>(c));
    } else {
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

std::string lowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

bool allDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

bool isIpv4(std::string_view host) {
  in_addr address{};
  // inet_pton takes only the strict dotted quad, so "1.2.3" and "01.2.3.4" are not addresses here.
  return inet_pton(AF_INET, std::string(host).c_str(), &address) == 1;
}

bool isIpv6(std::string_view host) {
  in6_addr address{};
  return inet_pton(AF_INET6, std::string(host).c_str(), &address) == 1;
}

// The labels of a host name: letters, digits, "-" and "_", or any character beyond ASCII (a name
// in another script), 1 to 63 bytes each, at most 253 in all; a final dot is allowed.
bool isHostName(std::string_view host) {
  if (!host.empty() && host.back() == '.') host.remove_suffix(1);
  if (host.empty() || host.size() > 253) return false;
  std::size_t label = 0;
  for (unsigned char c : host) {
    if (c == '.') {
      if (label == 0) return false;
      label = 0;
      continue;
    }
    if (!(c >= 0x80 || std::isalnum(c) || c == '-' || c == '_')) return false;
    if (++label > 63) return false;
  }
  return label > 0;
}

std::string_view lastLabel(std::string_view host) {
  if (!host.empty() && host.back() == '.') host.remove_suffix(1);
  const std::size_t dot = host.rfind('.');
  return dot == std::string_view::npos ? std::string_view{} : host.substr(dot + 1);
}

const psl_ctx_t* suffixList() {
  // The list the system keeps up to date (Debian's publicsuffix), else the one built into libpsl.
  static const psl_ctx_t* const list = [] {
    const psl_ctx_t* latest = psl_latest(nullptr);
    return latest ? latest : psl_builtin();
  }();
  return list;
}

bool isPublicSuffix(std::string_view label) {
  std::string lower;
  char* folded = nullptr;
  if (psl_str_to_utf8lower(std::string(label).c_str(), nullptr, nullptr, &folded) == PSL_SUCCESS && folded) {
    lower = folded;
    psl_free_string(folded);
  } else {
    lower = lowerAscii(label);
  }
  // Without the implicit "*" rule, which would make every single word a suffix.
  return psl_is_public_suffix2(suffixList(), lower.c_str(), PSL_TYPE_ANY | PSL_TYPE_NO_STAR_RULE) != 0;
}

// Names that only ever mean this machine or its own network, which are not upgraded to https://.
bool isLocalName(std::string_view host) {
  std::string lower = lowerAscii(host);
  if (!lower.empty() && lower.back() == '.') lower.pop_back();
  if (lower == "localhost") return true;
  const std::string_view last = lastLabel(lower);
  for (std::string_view local : {"local", "lan", "internal", "localhost", "test"})
    if (last == local) return true;
  return lower.size() > 10 && lower.compare(lower.size() - 10, 10, ".home.arpa") == 0;
}

TypedAddress searchFor(std::string_view text, const std::string& searchSite) {
  if (searchSite.empty()) throw basic::RuntimeError("there is no search site to search for the text");
  return TypedAddress{.uri = "https://" + searchSite + "/?q=" + percentEncode(text, {}), .plainUri = {}, .search = true};
}

}  // namespace

TypedAddress readTypedAddress(const std::string& typed, const std::string& searchSite,
                              const SchemeHandled& desktopHandles) {
  if (typed.empty()) throw basic::RuntimeError("no address to navigate to");
  // A typed script would run in the current page's origin, which is how "paste this into your
  // address bar" scams work; links inside pages are not typed, so they are not affected.
  if (isScriptAddress(typed)) throw basic::RuntimeError("a script is not an address to navigate to");
  if (typed.front() == '?') return searchFor(std::string_view(typed).substr(1), searchSite);
  if (!typedSchemeOf(typed, desktopHandles).empty()) return TypedAddress{.uri = typed, .plainUri = {}, .search = false};
  std::error_code ec;
  if ((typed[0] == '/' || typed[0] == '~' || typed[0] == '.') && std::filesystem::exists(typed, ec)) {
    const auto absolute = std::filesystem::absolute(typed, ec);
    return TypedAddress{
        .uri = "file://" + percentEncode(absolute.lexically_normal().string(), "/"), .plainUri = {}, .search = false};
  }

  const std::string_view text(typed);
  const std::string_view authority = text.substr(0, text.find_first_of("/?#"));
  const std::size_t at = authority.rfind('@');
  const std::string_view userInfo = at == std::string_view::npos ? std::string_view{} : authority.substr(0, at);
  const std::string_view hostAndPort = at == std::string_view::npos ? authority : authority.substr(at + 1);
  const TypedAddress plain{.uri = "http://" + typed, .plainUri = {}, .search = false};

  std::string_view host = hostAndPort;
  std::string_view port;
  bool validPort = true;
  bool ip = false;
  if (!host.empty() && host.front() == '[') {
    const std::size_t close = host.find(']');
    if (close == std::string_view::npos) return searchFor(text, searchSite);
    if (close + 1 < host.size()) {
      if (host[close + 1] != ':') return searchFor(text, searchSite);
      port = host.substr(close + 2);
      validPort = allDigits(port) && port.size() <= 5 && std::atoi(std::string(port).c_str()) <= 65535;
    }
    host = host.substr(1, close - 1);
    ip = isIpv6(host);
  } else if (const std::size_t colon = host.rfind(':'); colon != std::string_view::npos) {
    port = host.substr(colon + 1);
    validPort = allDigits(port) && port.size() <= 5 && std::atoi(std::string(port).c_str()) <= 65535;
    host = host.substr(0, colon);
    ip = isIpv4(host);
  } else {
    ip = isIpv4(host);
  }

  const bool named = validPort && !ip && isHostName(host);
  if (validPort && (ip || named)) {
    if (ip || !port.empty() || isLocalName(host)) return plain;
    const bool hasSuffix = isPublicSuffix(lastLabel(host));
    if (hasSuffix || text.back() == '/')
      return TypedAddress{.uri = "https://" + typed, .plainUri = "http://" + typed, .search = false};
  }
  // A password typed in front of a host is never sent to the search site.
  if (userInfo.find(':') != std::string_view::npos) return plain;
  return searchFor(text, searchSite);
}

std::string resolveAddress(const std::string& typed, const std::string& searchSite) {
  return readTypedAddress(typed, searchSite).uri;
}

}  // namespace velmora::html
