#include "platform/gtk/AccessKey.h"

namespace velmora::gtk {

namespace {

// Length in bytes of the UTF-8 character that starts at s[i].
std::size_t charLength(const std::string& s, std::size_t i) {
  std::size_t n = 1;
  while (i + n < s.size() && (static_cast<unsigned char>(s[i + n]) & 0xC0) == 0x80) ++n;
  return n;
}

}  // namespace

AccessKey::Shown AccessKey::parse(const std::string& caption) {
  Shown shown;
  for (std::size_t i = 0; i < caption.size();) {
    if (caption[i] == '&' && i + 1 < caption.size()) {
      if (caption[i + 1] == '&') {
        shown.text += '&';
        i += 2;
        continue;
      }
      const std::size_t n = charLength(caption, i + 1);
      const int begin = static_cast<int>(shown.text.size());
      shown.text.append(caption, i + 1, n);
      shown.underlined.emplace_back(begin, static_cast<int>(shown.text.size()));
      i += 1 + n;
      continue;
    }
    shown.text += caption[i];
    ++i;
  }
  return shown;
}

std::string AccessKey::mnemonic(const std::string& caption) {
  std::string out;
  bool marked = false;
  for (std::size_t i = 0; i < caption.size(); ++i) {
    const char c = caption[i];
    if (c == '_') {
      out += "__";
    } else if (c == '&' && i + 1 < caption.size()) {
      if (caption[i + 1] == '&') {
        out += '&';
      } else if (!marked) {
        out += '_';
        marked = true;
        continue;  // the marked character follows on the next turn
      } else {
        continue;  // a later access key shows its character without a mark
      }
      ++i;
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace velmora::gtk
