#pragma once

#include <string>

namespace velmora::html {

// The longest file name a download gets, in bytes: well below the 255 of common file systems, so
// that a number and the temporary name's additions still fit.
inline constexpr std::size_t kMaxDownloadNameBytes = 200;
// The name a download gets when the server suggests nothing usable.
inline constexpr const char* kFallbackDownloadName = "download";

// A server's suggested file name made safe to create in the download folder: only its last path
// component, without control characters, invalid UTF-8 or leading dots and blanks, and at most
// kMaxDownloadNameBytes long (cut before the extension, on a character boundary).
std::string safeDownloadName(const std::string& suggested);

// The n-th alternative to a name that is taken: "report.bin", "report (1).bin", "report (2).bin".
std::string numberedName(const std::string& name, int n);

// The text cut to at most maxBytes bytes, on a UTF-8 character boundary.
std::string boundedText(const std::string& text, std::size_t maxBytes);

}  // namespace velmora::html
