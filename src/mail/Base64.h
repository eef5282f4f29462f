#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velmora::mail {

// Base64 with padding, RFC 4648, as encoded-words and SMTP authentication use it.
std::string base64Encode(std::string_view bytes);
// Nothing unless the text is canonical base64: whole groups of four, digits of the standard
// alphabet only, padding only at its end.
std::optional<std::string> base64Decode(std::string_view text);

}  // namespace velmora::mail
