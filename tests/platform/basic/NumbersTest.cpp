// Number texts, rounding and Val(); pure functions, nothing faked. The C library runs in the
// "C" locale and, as GTK leaves it, in German, whose decimal mark is a comma.

#include <gtest/gtest.h>

#include "platform/basic/Numbers.h"
#include "support/CommaDecimalLocale.h"

namespace velmora::basic {
namespace {

using testing::CommaDecimalLocale;

// One Val() input and the double it must yield. The same table is checked under the "C" locale and
// under the comma-decimal locale.
struct ValCase {
  const char* text;
  double value;
};
// Reading stops at the first character that cannot continue a number: "20s" gives 20, "1.2.3"
// gives 1.2 and "12,5" gives 12. Blanks inside are skipped, E and D both start an exponent, &H, &O
// and bare & are hex or octal prefixes, and "&HFFFF" reads as -1 rather than 65535. Overflowing
// "1e400" gives 0.
const ValCase kValCases[] = {
    {"", 0},        {"abc", 0},     {"20s", 20},      {"2.5", 2.5},      {"3.5", 3.5},
    {"-5", -5},     {"&H10", 16},   {"&h1F", 31},     {"&O17", 15},      {"&17", 15},
    {" 2 0 ", 20},  {"\t1\n2", 12}, {"1e3", 1000},    {"1.5D2", 150},    {"1e", 1},
    {"+7", 7},      {".5", 0.5},    {"-", 0},         {"&HFFFF", -1},    {"12,5", 12},
    {"1.2.3", 1.2}, {"&H", 0},      {"&HG", 0},       {"- 3", -3},      {"0.6", 0.6},
    {"1e400", 0},
};

TEST(Val, ReadsANumberFromTheStartOfTheText) {
  for (const auto& c : kValCases) EXPECT_DOUBLE_EQ(val(c.text), c.value) << '"' << c.text << '"';
}

TEST(Val, ThePeriodIsTheDecimalMarkWhateverTheLocale) {
  // active() is false when the German locale is not installed. The assertion then stops the test,
  // instead of letting it pass while still running under "C".
  CommaDecimalLocale german;
  ASSERT_TRUE(german.active()) << "de_DE.UTF-8 is missing: run scripts/install-deps";
  for (const auto& c : kValCases) EXPECT_DOUBLE_EQ(val(c.text), c.value) << '"' << c.text << '"';
  EXPECT_EQ(roundHalfEven(val("3.5")), 4);
  EXPECT_EQ(decimalText(-1234567), "-1234567");  // no grouping either
}

// Only exact halves go to the even neighbour: 0.5 gives 0 and -3.5 gives -4, while 2.6 rounds
// normally to 3.
TEST(RoundHalfEven, GoesToTheEvenNeighbourOnHalves) {
  const double cases[][2] = {{2.5, 2}, {3.5, 4}, {-2.5, -2}, {-3.5, -4}, {2.4, 2}, {2.6, 3}, {0.5, 0}, {1.5, 2}};
  for (const auto& c : cases) EXPECT_EQ(roundHalfEven(c[0]), c[1]) << c[0];
}

TEST(DecimalText, IsPlainDigitsWithAMinusSign) {
  EXPECT_EQ(decimalText(98), "98");
  EXPECT_EQ(decimalText(-12345), "-12345");
  EXPECT_EQ(decimalText(0), "0");
}

// Accepts both 64-bit integers and doubles such as 1e20, and clamps them into the 32-bit signed
// range. The minimum is written as -2147483647 - 1 so that the literal stays within int.
TEST(Saturate32, ClampsToTheRange) {
  EXPECT_EQ(saturate32(3000000000LL), 2147483647);
  EXPECT_EQ(saturate32(-3000000000LL), -2147483647 - 1);
  EXPECT_EQ(saturate32(1e20), 2147483647);
  EXPECT_EQ(saturate32(-5.0), -5);
}

}  // namespace
}  // namespace velmora::basic
