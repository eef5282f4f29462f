#pragma once

#include <clocale>
#include <string>

namespace velmora::testing {

// Switches the C library to German (de_DE.UTF-8), whose decimal mark is a comma, for the lifetime
// of the object, as GTK switches a program to the user's locale at start-up; the locale before is
// restored afterwards. scripts/install-deps generates the locale, so a test asserts active() rather
// than skipping when it is missing.
class CommaDecimalLocale {
 public:
  CommaDecimalLocale() {
    if (const char* before = std::setlocale(LC_ALL, nullptr)) before_ = before;
    active_ = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr &&
              std::string(std::localeconv()->decimal_point) == ",";
  }
  ~CommaDecimalLocale() { std::setlocale(LC_ALL, before_.c_str()); }
  CommaDecimalLocale(const CommaDecimalLocale&) = delete;
  CommaDecimalLocale& operator=(const CommaDecimalLocale&) = delete;

  bool active() const { return active_; }

 private:
  std::string before_ = "C";
  bool active_ = false;
};

}  // namespace velmora::testing
