/*
 * Escapes text into a JSON string literal and checks text for UTF-8. Both appendJsonString and
 * isValidUtf8 step through text one sequence at a time with utf8SequenceLength, which checks the
 * lead byte and the allowed range of each following byte.
 */
#include "platform/contentfilter/JsonText.h"

#include <cstdint>

namespace velmora::contentfilter {

namespace {

// The length of the valid UTF-8 sequence at the start of text, or 0 when it does not begin with one.
std::size_t utf8SequenceLength(std::string_view text) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
  // Reading byte 0 needs text to be non-empty; both callers loop only while it is.
  const std::uint8_t lead = byte(0);
  if (lead < 0x80) return 1;
  std::size_t length;
  std::uint8_t low = 0x80, high = 0xBF;  // the range of the second byte
  // Lead bytes 0xC0 and 0xC1 could only encode code points below 0x80 in two bytes, so they fall
  // to the final else.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // overlong
    if (lead == 0xED) high = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;   // overlong
    if (lead == 0xF4) high = 0x8F;  // beyond U+10FFFF
  } else {
    return 0;
  }
  // A sequence cut short by the end of text counts as invalid.
  if (text.size() < length) return 0;
  if (byte(1) < low || byte(1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i)
    if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
  return length;
}

}  // namespace

void appendJsonString(std::string& out, std::string_view text) {
  static constexpr char hex[] = "0123456789abcdef";
  out += '"';
  while (!text.empty()) {
    const auto c = static_cast<unsigned char>(text.front());
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      out += "\\u00";
      out += hex[c >> 4];
      out += hex[c & 0xF];
    } else if (c >= 0x80) {
      const std::size_t length = utf8SequenceLength(text);
      if (length == 0) {
        out += "\\ufffd";
        // Only one byte is consumed, so the next byte is checked again. A truncated "\xE2\x82"
        // therefore gives two U+FFFD.
        text.remove_prefix(1);
      } else {
        out.append(text.substr(0, length));
        text.remove_prefix(length);
      }
      // Skips the shared one-byte advance below, because this branch has already consumed its
      // bytes.
      continue;
    } else {
      out += static_cast<char>(c);
    }
    text.remove_prefix(1);
  }
  out += '"';
}

bool isValidUtf8(std::string_view text) {
  while (!text.empty()) {
    const std::size_t length = utf8SequenceLength(text);
    if (length == 0) return false;
    text.remove_prefix(length);
  }
  return true;
}

}  // namespace velmora::contentfilter
