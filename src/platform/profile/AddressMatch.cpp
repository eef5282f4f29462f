/*
 * Parses typed text into case-folded words and tests a page's address and title for each of them.
 * foldCase gives both sides the same folding; Haystack folds a non-ASCII text once per page, while
 * ASCII text is compared by lowering its bytes as it is scanned.
 */
#include "platform/profile/AddressMatch.h"

#include <glib.h>

#include <algorithm>

namespace velmora::profile {

namespace {

bool isAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// A text of the history that is searched for each word, folded once and only where it must be:
// most addresses and many titles are plain ASCII, searched as they are.
class Haystack {
 public:
  explicit Haystack(std::string_view text) : text_(text), ascii_(isAscii(text)) {
    if (!ascii_) {
      folded_ = foldCase(text);
      text_ = folded_;
    }
  }
  // Only the text's bytes are lowered: the words came through foldCase already.
  bool holds(const std::string& word) const {
    if (!ascii_) return text_.find(word) != std::string_view::npos;
    return std::search(text_.begin(), text_.end(), word.begin(), word.end(),
                       [](char a, char b) { return lowerAscii(a) == b; }) != text_.end();
  }

 private:
  std::string_view text_;
  bool ascii_;
  std::string folded_;
};

}  // namespace

std::string foldCase(std::string_view text) {
  // Invalid UTF-8 is lowered byte by byte, so an A-Z byte changes and every other byte stays.
  if (isAscii(text) || !g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) {
    std::string folded(text);
    for (char& c : folded) c = lowerAscii(c);
    return folded;
  }
  gchar* folded = g_utf8_casefold(text.data(), static_cast<gssize>(text.size()));
  std::string result = folded;
  g_free(folded);
  return result;
}

// Splits on space, tab, CR and LF: "  news  exam " gives "news" and "exam", with no empty words.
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
  // Each text is prepared once per page, not once per word.
  const Haystack inAddress(address), inTitle(title);
  return std::all_of(words_.begin(), words_.end(),
                     [&](const std::string& word) { return inAddress.holds(word) || inTitle.holds(word); });
}

}  // namespace velmora::profile
