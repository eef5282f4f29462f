/*
 * Maps design font names to families available here and point sizes to pixels, then builds both a
 * Pango description and CSS from the same two helpers, so drawn text and widget text agree.
 */
#include "platform/gtk/Fonts.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace velmora::gtk {

namespace {

std::string lower(std::string s) {
  // The cast to unsigned char keeps std::tolower defined for bytes above 127.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

}  // namespace

// Matching ignores case; a name not listed comes back unchanged, with its original case.
std::string Fonts::family(const std::string& designName) {
  const std::string key = lower(designName);
  if (key == "arial" || key == "ms sans serif") return "Liberation Sans";
  if (key == "comic sans ms") return "Comic Neue";
  if (key == "terminal") return "Terminus";
  return designName;
}

// At 96 pixels per 72 points, 8 points gives 10.67, which rounds to 11; zero or negative sizes
// become 1.
int Fonts::pixelSize(float points) {
  const int px = static_cast<int>(std::lround(points * 96.0 / 72.0));
  return std::max(px, 1);
}

Pango::FontDescription Fonts::description(const forms::Font& font) {
  Pango::FontDescription d;
  d.set_family(family(font.name));
  // An absolute size in Pango units, so the display's DPI setting does not scale it.
  d.set_absolute_size(pixelSize(font.size) * PANGO_SCALE);
  d.set_weight(font.bold ? Pango::WEIGHT_BOLD : Pango::WEIGHT_NORMAL);
  d.set_style(font.italic ? Pango::STYLE_ITALIC : Pango::STYLE_NORMAL);
  return d;
}

std::string Fonts::css(const forms::Font& font) {
  std::string css = "font-family: \"" + family(font.name) + "\"; ";
  css += "font-size: " + std::to_string(pixelSize(font.size)) + "px; ";
  css += font.bold ? "font-weight: bold; " : "font-weight: normal; ";
  css += font.italic ? "font-style: italic; " : "font-style: normal; ";
  // Underline appears only here; the Pango description carries no underline.
  css += font.underline ? "text-decoration-line: underline; " : "text-decoration-line: none; ";
  return css;
}

}  // namespace velmora::gtk
