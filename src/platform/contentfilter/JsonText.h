#pragma once

#include <string>
#include <string_view>

namespace velmora::contentfilter {

// Appends text as a JSON string literal, quotes included. Quotes, backslashes and control characters
// are escaped; valid UTF-8 is copied as it is; each byte that is not part of valid UTF-8 becomes
// U+FFFD, so the result is valid JSON whatever the input.
void appendJsonString(std::string& out, std::string_view text);

// Whether text is valid UTF-8 (no overlong forms, no surrogates, nothing beyond U+10FFFF).
bool isValidUtf8(std::string_view text);

}  // namespace velmora::contentfilter
