/*
 * Checks text label by label against domain-name limits, and keeps the machine's own gethostname
 * result only when it passes that check.
 */
#include "platform/net/HostName.h"

#include <unistd.h>

#include <climits>

namespace velmora::net {

namespace {

bool isLabelCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
}

}  // namespace

bool isDomainName(std::string_view text) {
  if (text.empty() || text.size() > 253) return false;
  std::size_t labels = 0;
  std::size_t start = 0;
  for (;;) {
    const std::size_t dot = text.find('.', start);
    const std::string_view label = text.substr(start, dot == std::string_view::npos ? text.npos : dot - start);
    // Example: "mail.example" passes, while "a..b" fails on its empty label and "-a.b" on its
    // leading hyphen.
    if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') return false;
    for (char c : label)
      if (!isLabelCharacter(c)) return false;
    ++labels;
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  return labels >= 2;
}

std::string qualifiedHostName() {
  char name[HOST_NAME_MAX + 1] = {};
  // The zeroed buffer and the byte held back keep the name terminated even when gethostname cuts
  // it short.
  if (gethostname(name, sizeof name - 1) != 0) return "";
  return isDomainName(name) ? std::string(name) : std::string();
}

}  // namespace velmora::net
