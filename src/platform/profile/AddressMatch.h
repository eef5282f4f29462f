#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velmora::profile {

// What the user has typed into the address box, read as the words a remembered page must hold.
// A page matches when every word occurs in its address or in its title, whatever the case: "news
// exam" finds "https://example.com/news" and a page titled "Example News".
class TypedWords {
 public:
  explicit TypedWords(std::string_view typed);

  // No words: the text is empty or only blanks, and nothing matches it.
  bool empty() const { return words_.empty(); }
  bool matches(std::string_view address, std::string_view title) const;

 private:
  std::vector<std::string> words_;
};

// The text with its case folded as GLib folds it for comparisons (ASCII letters at the least; a
// text that is not valid UTF-8 keeps every byte that is not an ASCII letter).
std::string foldCase(std::string_view text);

}  // namespace velmora::profile
