#include "platform/html/DownloadNames.h"

namespace velmora::html {

namespace {

bool isContinuationByte(unsigned char c) { return (c & 0xC0) == 0x80; }

// The length of the valid UTF-8 sequence at text[i], or 0 when there is none.
std::size_t utf8SequenceAt(const std::string& text, std::size_t i) {
  const auto c = static_cast<unsigned char>(text[i]);
  std::size_t length = 0;
  unsigned minimum = 0;
  unsigned code = 0;
  if (c < 0x80) return 1;
  if ((c & 0xE0) == 0xC0) length = 2, minimum = 0x80, code = c & 0x1F;
  else if ((c & 0xF0) == 0xE0) length = 3, minimum = 0x800, code = c & 0x0F;
  else if ((c & 0xF8) == 0xF0) length = 4, minimum = 0x10000, code = c & 0x07;
  else return 0;
  if (i + length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(text[i + k]);
    if (!isContinuationByte(next)) return 0;
    code = (code << 6) | (next & 0x3F);
  }
  if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  // C1 control characters are as unwelcome in a file name as C0 ones.
  if (code >= 0x80 && code < 0xA0) return 0;
  return length;
}

// Where the extension starts (the last dot that is not the first character), or npos.
std::size_t extensionStart(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos || dot == 0 ? std::string::npos : dot;
}

}  // namespace

std::string boundedText(const std::string& text, std::size_t maxBytes) {
  if (text.size() <= maxBytes) return text;
  std::size_t end = maxBytes;
  while (end > 0 && isContinuationByte(static_cast<unsigned char>(text[end]))) --end;
  return text.substr(0, end);
}

std::string safeDownloadName(const std::string& suggested) {
  const std::size_t slash = suggested.find_last_of("/\\");
  const std::string last = slash == std::string::npos ? suggested : suggested.substr(slash + 1);

  std::string name;
  for (std::size_t i = 0; i < last.size();) {
    const auto c = static_cast<unsigned char>(last[i]);
    const std::size_t length = utf8SequenceAt(last, i);
    if (length == 0) {
      ++i;  // a byte that is not text is dropped
      continue;
    }
    if (length > 1 || (c >= 0x20 && c != 0x7F)) name.append(last, i, length);
    i += length;
  }
  const std::size_t first = name.find_first_not_of(". ");
  if (first == std::string::npos) return kFallbackDownloadName;
  name.erase(0, first);
  name.erase(name.find_last_not_of(". ") + 1);

  if (name.size() > kMaxDownloadNameBytes) {
    // Keep a short extension, so that the file still opens with the right program.
    const std::size_t dot = extensionStart(name);
    const std::string extension = dot != std::string::npos && name.size() - dot <= 16 ? name.substr(dot) : "";
    name = boundedText(name.substr(0, name.size() - extension.size()), kMaxDownloadNameBytes - extension.size()) +
           extension;
  }
  return name;
}

std::string numberedName(const std::string& name, int n) {
  if (n == 0) return name;
  const std::size_t dot = extensionStart(name);
  const std::string suffix = " (" + std::to_string(n) + ")";
  if (dot == std::string::npos) return name + suffix;
  return name.substr(0, dot) + suffix + name.substr(dot);
}

}  // namespace velmora::html
