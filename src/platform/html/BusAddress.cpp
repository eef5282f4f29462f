/*
 * Splits a D-Bus address into its ";"-separated entries and keeps only those of kind "unix". From
 * each of those it takes the value of every "path=" pair, in order, with its %XX escapes undone. A
 * value with a broken escape, or one that comes out empty, adds no file.
 */
#include "platform/html/BusAddress.h"

#include <optional>

namespace velmora::html {

namespace {

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A value of an address entry: bytes as they stand, or %XX for any byte.
std::optional<std::string> unescaped(std::string_view value) {
  std::string out;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '%') {
      out += value[i];
      continue;
    }
    // A "%" needs two characters after it, so a value ending in "%A" (i + 2 equals the size) fails
    // rather than reading past its end.
    if (i + 2 >= value.size()) return std::nullopt;
    const int high = hexDigit(value[i + 1]), low = hexDigit(value[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return out;
}

}  // namespace

std::vector<std::string> socketFilesOf(std::string_view address) {
  std::vector<std::string> files;
  while (!address.empty()) {
    const std::size_t end = address.find(';');
    std::string_view entry = address.substr(0, end);
    address = end == std::string_view::npos ? std::string_view{} : address.substr(end + 1);
    const std::size_t colon = entry.find(':');
    // The kind must be exactly "unix" in lower case; an entry such as "tcp:host=x", or one without
    // a colon, is skipped whole.
    if (colon == std::string_view::npos || entry.substr(0, colon) != "unix") continue;
    std::string_view pairs = entry.substr(colon + 1);
    while (!pairs.empty()) {
      const std::size_t comma = pairs.find(',');
      const std::string_view pair = pairs.substr(0, comma);
      pairs = comma == std::string_view::npos ? std::string_view{} : pairs.substr(comma + 1);
      if (pair.substr(0, 5) != "path=") continue;
      // For example, "unix:path=/run/a%20b;tcp:port=1" gives the single file "/run/a b".
      if (auto path = unescaped(pair.substr(5)); path && !path->empty()) files.push_back(std::move(*path));
    }
  }
  return files;
}

}  // namespace velmora::html
