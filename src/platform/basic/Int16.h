#pragma once

#include <cstdint>

#include "platform/basic/RuntimeError.h"

namespace velmora::basic {

// A signed 16-bit integer whose arithmetic fails instead of wrapping. The result of an operation is
// tested before it is stored anywhere, so a failing update leaves the variable as it was.
class Int16 {
 public:
  constexpr Int16() = default;
  constexpr Int16(int value) : value_(checked(value)) {}  // NOLINT: converts like the integer it models

  constexpr int value() const { return value_; }
  constexpr operator int() const { return value_; }  // NOLINT

  constexpr Int16 operator+(int rhs) const { return Int16(static_cast<int>(value_) + rhs); }
  constexpr Int16 operator-(int rhs) const { return Int16(static_cast<int>(value_) - rhs); }
  constexpr Int16 operator*(int rhs) const { return Int16(static_cast<long long>(value_) * rhs); }
  Int16& operator+=(int rhs) { return *this = *this + rhs; }
  Int16& operator-=(int rhs) { return *this = *this - rhs; }

  static constexpr int min() { return INT16_MIN; }
  static constexpr int max() { return INT16_MAX; }

 private:
  constexpr explicit Int16(long long wide) : value_(checked(wide)) {}
  static constexpr std::int16_t checked(long long v) {
    if (v < INT16_MIN || v > INT16_MAX) throw OverflowError();
    return static_cast<std::int16_t>(v);
  }
  std::int16_t value_ = 0;
};

}  // namespace velmora::basic
