/*
 * Checks a text as JSON by walking it once with a single cursor, at_, which each parser method
 * moves past the token it accepts, returning false when the token is not valid. arrayMembers
 * drives the recursive descent from value into object, array, string, utf8, number or word and
 * slices out each top-level member between the cursor positions before and after it. stringMember
 * does not parse the object: it looks for the first literal "key":" text and runs string() from
 * that opening quote only to find where the value ends, so a spaced form such as "key": "x" is not
 * found. Nesting is limited to 64 levels so recursion stays bounded.
 */
#pragma once

// A strict reader of JSON (RFC 8259, strings in valid UTF-8) for the converter's tests and fuzz
// target: it checks that a text is JSON and hands back the members of its top-level array.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::contentfilter::testing {

class JsonCheck {
 public:
  // The members of the array that text holds, as slices of text; nothing when text is not exactly
  // one JSON array.
  static std::optional<std::vector<std::string_view>> arrayMembers(std::string_view text) {
    // The members returned are views into text, so they are valid only while the caller's text
    // lives.
    JsonCheck check(text);
    std::vector<std::string_view> members;
    check.space();
    if (!check.take('[')) return std::nullopt;
    check.space();
    // "[]" gives an empty vector, not nothing.
    if (!check.take(']')) {
      do {
        check.space();
        const std::size_t start = check.at_;
        if (!check.value(0)) return std::nullopt;
        // space() has not yet run past the value, so the slice holds no trailing whitespace.
        members.push_back(text.substr(start, check.at_ - start));
        check.space();
      } while (check.take(','));
      if (!check.take(']')) return std::nullopt;
    }
    check.space();
    // Anything but whitespace after the closing bracket, as in "[1]x", refuses the whole text.
    if (check.at_ != text.size()) return std::nullopt;
    return members;
  }

  // The value of a string member of an object, its escapes left as they stand; nothing when the
  // object has no such member.
  static std::optional<std::string_view> stringMember(std::string_view object, std::string_view key) {
    std::string needle = "\"";
    needle.append(key);
    needle += "\":\"";
    const std::size_t at = object.find(needle);
    if (at == std::string_view::npos) return std::nullopt;
    JsonCheck check(object);
    // The needle ends with the value's opening quote, so this points at it: in {"a":"xy"} the
    // needle "a":" is 5 long and found at 1, giving 5.
    check.at_ = at + needle.size() - 1;
    const std::size_t start = check.at_ + 1;
    if (!check.string()) return std::nullopt;
    // at_ is one past the closing quote, so 1 is taken off: in the example, start 6 and at_ 9 give
    // length 2, "xy".
    return object.substr(start, check.at_ - 1 - start);
  }

 private:
  explicit JsonCheck(std::string_view text) : text_(text) {}

  bool value(int depth) {
    // Running out of text where a value is due also fails here.
    if (depth > 64 || at_ >= text_.size()) return false;
    switch (text_[at_]) {
      case '{': return object(depth);
      case '[': return array(depth);
      case '"': return string();
      case 't': return word("true");
      case 'f': return word("false");
      case 'n': return word("null");
      // Any other byte goes to number(), which fails unless it starts with '-' or a digit.
      default: return number();
    }
  }

  bool object(int depth) {
    // value() already saw the brace, so this take cannot fail.
    take('{');
    space();
    if (take('}')) return true;
    do {
      space();
      if (!string()) return false;
      space();
      if (!take(':')) return false;
      space();
      if (!value(depth + 1)) return false;
      space();
    } while (take(','));
    return take('}');
  }

  bool array(int depth) {
    take('[');
    space();
    if (take(']')) return true;
    do {
      space();
      if (!value(depth + 1)) return false;
      space();
    } while (take(','));
    return take(']');
  }

  bool string() {
    if (!take('"')) return false;
    while (at_ < text_.size()) {
      const auto c = static_cast<std::uint8_t>(text_[at_]);
      if (c == '"') {
        ++at_;
        return true;
      }
      // Raw control bytes, including tab and newline, must be escaped inside a string.
      if (c < 0x20) return false;
      if (c == '\\') {
        if (++at_ >= text_.size()) return false;
        const char e = text_[at_++];
        if (e == 'u') {
          for (int i = 0; i < 4; ++i, ++at_)
            if (at_ >= text_.size() || !isHex(text_[at_])) return false;
        } else if (std::string_view("\"\\/bfnrt").find(e) == std::string_view::npos) {
          return false;
        }
        continue;
      }
      if (c < 0x80) {
        ++at_;
        continue;
      }
      if (!utf8()) return false;
    }
    // The text ended before a closing quote.
    return false;
  }

  // Accepts one UTF-8 sequence of two to four bytes and refuses overlong forms, surrogates and
  // code points above U+10FFFF by narrowing the range of the second byte: after E0 it must be A0
  // to BF, after ED 80 to 9F, after F0 90 to BF, after F4 80 to 8F. For example, ED A0 80 fails
  // because A0 is above 9F.
  bool utf8() {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text_[at_ + i]); };
    const std::uint8_t lead = byte(0);
    std::size_t length;
    std::uint8_t low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF) length = 3, low = lead == 0xE0 ? 0xA0 : 0x80, high = lead == 0xED ? 0x9F : 0xBF;
    else if (lead >= 0xF0 && lead <= 0xF4) length = 4, low = lead == 0xF0 ? 0x90 : 0x80, high = lead == 0xF4 ? 0x8F : 0xBF;
    else return false;
    // The length check comes first so no byte past the end is read.
    if (at_ + length > text_.size() || byte(1) < low || byte(1) > high) return false;
    for (std::size_t i = 2; i < length; ++i)
      if (byte(i) < 0x80 || byte(i) > 0xBF) return false;
    at_ += length;
    return true;
  }

  bool number() {
    take('-');
    // A leading zero takes no further digits here, so "01" stops after the 0 and the caller then
    // fails on the 1.
    if (take('0')) {
    } else if (!digits()) {
      return false;
    }
    // A dot needs at least one digit after it, so "1." fails.
    if (take('.') && !digits()) return false;
    if (take('e') || take('E')) {
      if (!take('+')) take('-');
      if (!digits()) return false;
    }
    return true;
  }

  bool digits() {
    const std::size_t start = at_;
    while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') ++at_;
    return at_ > start;
  }

  bool word(std::string_view w) {
    // substr stops at the end, so a word cut short by the end of the text compares unequal.
    if (text_.substr(at_, w.size()) != w) return false;
    at_ += w.size();
    return true;
  }

  void space() {
    while (at_ < text_.size() && std::string_view(" \t\r\n").find(text_[at_]) != std::string_view::npos) ++at_;
  }

  bool take(char c) {
    if (at_ < text_.size() && text_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }

  static bool isHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

  std::string_view text_;
  std::size_t at_ = 0;
};

}  // namespace velmora::contentfilter::testing
