#include "platform/profile/AddressMatch.h"

#include <glib.h>

#include <algorithm>

namespace velmora::profile {

std::string foldCase(std::string_view text) {
  const bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (ascii || !g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) {
    std::string folded(text);
    for (char& c : folded)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return folded;
  }
  gchar* folded = g_utf8_casefold(text.data(), static_cast<gssize>(text.size()));
  std::string result = folded;
  g_free(folded);
  return result;
}

TypedWords::TypedWords(std::string_view typed) {
  const std::string folded = foldCase(typed);
  std::size_t at = 0;
  while (at < folded.size()) {
    const std::size_t start = folded.find_first_not_of(" \t\r\n", at);
    if (start == std::string::npos) break;
    const std::size_t end = std::min(folded.find_first_of(" \t\r\n", start), folded.size());
    words_.push_back(folded.substr(start, end - start));
    at = end;
  }
}

bool TypedWords::matches(std::string_view address, std::string_view title) const {
  if (words_.empty()) return false;
  // A line break cannot be part of a word, so no word is found across the two.
  std::string both = foldCase(address);
  both += '\n';
  both += foldCase(title);
  return std::all_of(words_.begin(), words_.end(),
                     [&](const std::string& word) { return both.find(word) != std::string::npos; });
}

}  // namespace velmora::profile
