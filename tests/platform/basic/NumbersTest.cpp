// Number texts, rounding and Val(); pure functions, nothing faked.

#include <gtest/gtest.h>

#include "platform/basic/Numbers.h"

namespace velmora::basic {
namespace {

TEST(Val, ReadsANumberFromTheStartOfTheText) {
  const struct {
    const char* text;
    double value;
  } cases[] = {
      {"", 0},        {"abc", 0},     {"20s", 20},      {"2.5", 2.5},      {"3.5", 3.5},
      {"-5", -5},     {"&H10", 16},   {"&h1F", 31},     {"&O17", 15},      {"&17", 15},
      {" 2 0 ", 20},  {"\t1\n2", 12}, {"1e3", 1000},    {"1.5D2", 150},    {"1e", 1},
      {"+7", 7},      {".5", 0.5},    {"-", 0},         {"&HFFFF", -1},    {"12,5", 12},
      {"1.2.3", 1.2}, {"&H", 0},      {"&HG", 0},       {"- 3", -3},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(val(c.text), c.value) << '"' << c.text << '"';
}

TEST(RoundHalfEven, GoesToTheEvenNeighbourOnHalves) {
  const double cases[][2] = {{2.5, 2}, {3.5, 4}, {-2.5, -2}, {-3.5, -4}, {2.4, 2}, {2.6, 3}, {0.5, 0}, {1.5, 2}};
  for (const auto& c : cases) EXPECT_EQ(roundHalfEven(c[0]), c[1]) << c[0];
}

TEST(DecimalText, IsPlainDigitsWithAMinusSign) {
  EXPECT_EQ(decimalText(98), "98");
  EXPECT_EQ(decimalText(-12345), "-12345");
  EXPECT_EQ(decimalText(0), "0");
}

TEST(Saturate32, ClampsToTheRange) {
  EXPECT_EQ(saturate32(3000000000LL), 2147483647);
  EXPECT_EQ(saturate32(-3000000000LL), -2147483647 - 1);
  EXPECT_EQ(saturate32(1e20), 2147483647);
  EXPECT_EQ(saturate32(-5.0), -5);
}

}  // namespace
}  // namespace velmora::basic
