#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace velmora::basic {

// Plain decimal text of a number: digits, a leading minus for negative values, no blank, no grouping.
std::string decimalText(long long value);

// Rounds to the nearest integer, a half going to the even neighbour (2.5 -> 2, 3.5 -> 4).
double roundHalfEven(double value);

// Reads a number from the start of a text the way the classic Val() does: blanks, tabs and line feeds
// are skipped wherever they stand; an optional sign, digits, an optional period with digits and an
// optional exponent (E or D); or "&H" hexadecimal / "&O" (or "&") octal. Reading stops at the first
// character that cannot continue the number; a text without a number gives 0.
double val(std::string_view text);

// Converts to a signed 32-bit integer, clamping values outside the range to its ends.
std::int32_t saturate32(long long value);
std::int32_t saturate32(double value);

}  // namespace velmora::basic
