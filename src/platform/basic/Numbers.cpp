#include "platform/basic/Numbers.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace velmora::basic {

// Numbers are read and written without the C library's locale: GTK switches the program to the
// user's locale, whose decimal mark may be a comma.
std::string decimalText(long long value) {
  char text[24];
  const auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

double roundHalfEven(double value) { return std::nearbyint(value); }  // default FP mode: to nearest even

namespace {

bool skippable(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The characters of the text with the blanks, tabs and line breaks taken out.
std::string compact(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text)
    if (!skippable(c)) out.push_back(c);
  return out;
}

int digitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 99;
}

double radixNumber(const std::string& s, std::size_t pos, int radix) {
  // Hexadecimal and octal literals denote 16-bit values when they fit, else 32-bit ones, and are
  // read as signed in that width (&HFFFF is -1), as the classic function does.
  unsigned long long acc = 0;
  bool any = false;
  for (; pos < s.size() && digitValue(s[pos]) < radix; ++pos) {
    acc = acc * radix + digitValue(s[pos]);
    any = true;
    if (acc > 0xFFFFFFFFull) return 0;  // overflow of the literal: treated as no number
  }
  if (!any) return 0;
  if (acc <= 0xFFFF) return static_cast<std::int16_t>(acc);
  return static_cast<std::int32_t>(acc);
}

}  // namespace

double val(std::string_view text) {
  const std::string s = compact(text);
  if (s.size() >= 2 && s[0] == '&') {
    const char k = s[1];
    if (k == 'h' || k == 'H') return radixNumber(s, 2, 16);
    if (k == 'o' || k == 'O') return radixNumber(s, 2, 8);
    return radixNumber(s, 1, 8);
  }
  std::size_t i = 0;
  std::string number;
  // from_chars takes a minus sign but no plus sign.
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    if (s[i] == '-') number.push_back('-');
    ++i;
  }
  std::size_t digits = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') { number.push_back(s[i++]); ++digits; }
  if (i < s.size() && s[i] == '.') {
    number.push_back(s[i++]);
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') { number.push_back(s[i++]); ++digits; }
  }
  if (digits == 0) return 0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E' || s[i] == 'd' || s[i] == 'D')) {
    std::string exponent = "e";
    std::size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) exponent.push_back(s[j++]);
    std::size_t expDigits = 0;
    while (j < s.size() && s[j] >= '0' && s[j] <= '9') { exponent.push_back(s[j++]); ++expDigits; }
    if (expDigits > 0) number += exponent;
  }
  double result = 0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), result);
  if (error != std::errc() || end != number.data() + number.size()) return 0;  // beyond double's range
  return std::isfinite(result) ? result : 0;
}

std::int32_t saturate32(long long value) {
  if (value > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  if (value < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(value);
}

std::int32_t saturate32(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
  if (value <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(value);
}

}  // namespace velmora::basic
