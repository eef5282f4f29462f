/*
 * Routes each of the four levels through one helper into g_log under a single domain, and shortens
 * addresses to scheme and host before they reach a log line.
 */
#include "platform/log/Log.h"

#include <glib.h>

#include <algorithm>
#include <string>

namespace velmora::log {

namespace {

constexpr const char* kDomain = "Velmora";

void emit(GLogLevelFlags level, std::string_view text) {
  const std::string line(text);
  // Passing the copied, null-ended text as the argument of "%s" keeps a percent sign in it from
  // being read as a format.
  g_log(kDomain, level, "%s", line.c_str());
}

}  // namespace

void debug(std::string_view text) { emit(G_LOG_LEVEL_DEBUG, text); }
void info(std::string_view text) { emit(G_LOG_LEVEL_INFO, text); }
void message(std::string_view text) { emit(G_LOG_LEVEL_MESSAGE, text); }
void warning(std::string_view text) { emit(G_LOG_LEVEL_WARNING, text); }

std::string cutAddress(std::string_view address) {
  const auto isSchemeChar = [](char c) {
    return g_ascii_isalnum(c) || c == '+' || c == '-' || c == '.';
  };
  const std::size_t colon = address.find(':');
  if (colon == std::string_view::npos || colon == 0 || !g_ascii_isalpha(address[0]) ||
      !std::all_of(address.begin(), address.begin() + static_cast<std::ptrdiff_t>(colon), isSchemeChar))
    return "(an address)";
  std::string cut(address.substr(0, colon + 1));
  if (address.substr(colon + 1, 2) != "//") return cut;
  std::string_view authority = address.substr(colon + 3);
  authority = authority.substr(0, authority.find_first_of("/?#\\"));
  if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
  return cut + "//" + std::string(authority);
}

}  // namespace velmora::log
