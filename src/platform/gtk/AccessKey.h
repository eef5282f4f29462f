#pragma once

#include <string>
#include <utility>
#include <vector>

namespace velmora::gtk {

// Captions mark their access key with "&": the next character shows underlined, and "&&" is a
// literal "&". A "&" at the very end has nothing to mark and shows as it is.
class AccessKey {
 public:
  struct Shown {
    std::string text;
    // Byte ranges [begin, end) of the underlined characters in text.
    std::vector<std::pair<int, int>> underlined;
    bool operator==(const Shown&) const = default;
  };

  static Shown parse(const std::string& caption);
  // The same caption as a GTK mnemonic label ("_" marks, "__" is a literal underscore). GTK knows
  // one mnemonic per label, so only the first access key becomes one.
  static std::string mnemonic(const std::string& caption);
};

}  // namespace velmora::gtk
