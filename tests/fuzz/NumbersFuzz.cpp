// Fuzzes the number helpers: Val, the decimal text, rounding, clamping and the checked 16-bit type.
// Real: the helpers. Input: the whole input is the text for Val; its first bytes also make the
// integers and the double for the other helpers.
//
// Invariants: Val never throws and gives a finite number; Val reads back every decimal text exactly
// (within the doubles' exact range); rounding gives an integer within one half of the value;
// clamping stays in range and keeps values that fit; a 16-bit operation either gives the exact
// result or fails with an overflow and leaves the operand unchanged.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>

#include "fuzz/FuzzCheck.h"
#include "platform/basic/Int16.h"
#include "platform/basic/Numbers.h"

namespace {

using namespace velmora::basic;

template <typename T>
T leading(const std::uint8_t* data, std::size_t size) {
  T value{};
  if (size > 0) std::memcpy(&value, data, std::min(size, sizeof value));
  return value;
}

void checkInt16(int a, int b) {
  const long long exact[] = {static_cast<long long>(a) + b, static_cast<long long>(a) - b,
                             static_cast<long long>(a) * b};
  for (int op = 0; op < 3; ++op) {
    Int16 x(a);
    const long long want = exact[op];
    const bool fits = want >= Int16::min() && want <= Int16::max();
    try {
      if (op == 0) x += b;
      if (op == 1) x -= b;
      if (op == 2) x = x * b;
      FUZZ_CHECK(fits && x.value() == want, "a 16-bit operation that succeeds is exact");
    } catch (const OverflowError&) {
      FUZZ_CHECK(!fits, "only a result outside 16 bits overflows");
      FUZZ_CHECK(x.value() == a, "a failed update leaves the variable as it was");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const double v = val(text);
  FUZZ_CHECK(std::isfinite(v), "Val gives a finite number");

  const auto n = leading<long long>(data, size);
  const long long exactLimit = 1LL << 53;
  if (n > -exactLimit && n < exactLimit)
    FUZZ_CHECK(val(decimalText(n)) == static_cast<double>(n), "Val reads a decimal text back");
  FUZZ_CHECK(saturate32(n) == std::max<long long>(INT32_MIN, std::min<long long>(INT32_MAX, n)),
             "clamping a 64-bit integer");

  const auto d = leading<double>(data, size);
  const std::int32_t clamped = saturate32(d);
  if (std::isnan(d)) FUZZ_CHECK(clamped == 0, "NaN clamps to 0");
  if (d >= INT32_MIN && d <= INT32_MAX)
    FUZZ_CHECK(clamped == static_cast<std::int32_t>(d), "a double in range keeps its integer part");
  if (std::isfinite(d)) {
    const double r = roundHalfEven(d);
    FUZZ_CHECK(r == std::floor(r) && std::fabs(r - d) <= 0.5, "rounding gives a near integer");
    if (std::fabs(r - d) == 0.5) FUZZ_CHECK(std::fmod(r, 2.0) == 0, "halves go to the even neighbour");
  }

  if (size >= 4) {
    const int a = static_cast<std::int16_t>(data[0] | data[1] << 8);
    const int b = static_cast<std::int16_t>(data[2] | data[3] << 8) * (data[0] & 1 ? 3 : 1);
    checkInt16(a, b);
  }
  return 0;
}
