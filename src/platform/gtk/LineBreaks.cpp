/*
 * Converts multi-line text between CR LF line breaks and plain LF, and maps character offsets
 * between the two forms. Offsets count characters, not bytes, so UTF-8 continuation bytes are
 * skipped while counting. A CR LF pair is two runtime characters but one widget character; a lone
 * CR or LF is one of each. Both offset mappers walk the runtime's text, so fromWidgetOffset also
 * needs it.
 */
#include "platform/gtk/LineBreaks.h"

namespace velmora::gtk {

namespace {

// True for a UTF-8 continuation byte (10xxxxxx), which belongs to the character before it and is
// not counted.
bool continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

std::string LineBreaks::toWidget(const std::string& runtimeText) {
  std::string out;
  out.reserve(runtimeText.size());
  for (std::size_t i = 0; i < runtimeText.size(); ++i) {
    if (runtimeText[i] == '\r') {
      out += '\n';
      if (i + 1 < runtimeText.size() && runtimeText[i + 1] == '\n') ++i;
    } else {
      out += runtimeText[i];
    }
  }
  return out;
}

std::string LineBreaks::fromWidget(const std::string& widgetText) {
  std::string out;
  out.reserve(widgetText.size() + widgetText.size() / 16);
  for (char c : widgetText) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

int LineBreaks::toWidgetOffset(const std::string& runtimeText, int runtimeOffset) {
  int runtimeChars = 0, widgetChars = 0;
  for (std::size_t i = 0; i < runtimeText.size() && runtimeChars < runtimeOffset; ++i) {
    if (continuation(runtimeText[i])) continue;
    if (runtimeText[i] == '\r' && i + 1 < runtimeText.size() && runtimeText[i + 1] == '\n') {
      // In "a\r\nb", runtime offset 2 lies between the CR and the LF and gives widget offset 1,
      // before the line break.
      if (runtimeChars + 1 == runtimeOffset) return widgetChars;  // between CR and LF
      runtimeChars += 2;
      widgetChars += 1;
      ++i;
      continue;
    }
    ++runtimeChars;
    ++widgetChars;
  }
  // Offsets past the text's end carry over one to one: offset 10 in "ab" gives 10.
  return widgetChars + (runtimeOffset > runtimeChars ? runtimeOffset - runtimeChars : 0);
}

int LineBreaks::fromWidgetOffset(const std::string& runtimeText, int widgetOffset) {
  int runtimeChars = 0, widgetChars = 0;
  for (std::size_t i = 0; i < runtimeText.size() && widgetChars < widgetOffset; ++i) {
    if (continuation(runtimeText[i])) continue;
    if (runtimeText[i] == '\r' && i + 1 < runtimeText.size() && runtimeText[i + 1] == '\n') {
      // In "a\r\nb", widget offset 2 walks 'a' then the pair and gives runtime offset 3.
      runtimeChars += 2;
      ++i;
    } else {
      ++runtimeChars;
    }
    ++widgetChars;
  }
  return runtimeChars + (widgetOffset > widgetChars ? widgetOffset - widgetChars : 0);
}

}  // namespace velmora::gtk
