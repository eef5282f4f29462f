#pragma once

#include <string>

namespace velmora::gtk {

// The runtime's multi-line text separates lines with CR LF, as the classic control does; GTK's
// text widgets use plain line feeds. Offsets are in characters, as SelStart and SelLength are.
class LineBreaks {
 public:
  // CR LF and a lone CR become LF; a lone LF stays. Every line break is one widget character.
  static std::string toWidget(const std::string& runtimeText);
  // Every LF becomes CR LF.
  static std::string fromWidget(const std::string& widgetText);
  // Where a character offset of the runtime's text lies in the widget's text. An offset between
  // the CR and the LF of a pair lies before the line break.
  static int toWidgetOffset(const std::string& runtimeText, int runtimeOffset);
  // The runtime offset of a widget offset, for a widget that shows toWidget(runtimeText).
  static int fromWidgetOffset(const std::string& runtimeText, int widgetOffset);
};

}  // namespace velmora::gtk
