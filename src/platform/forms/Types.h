#pragma once

#include <cstdint>
#include <string>

namespace velmora::forms {

// Positions and sizes of windows and controls, 1/1440 inch; 15 twips make one pixel.
using Twips = float;
constexpr float kTwipsPerPixel = 15.0f;

// &H00BBGGRR: blue, green and red bytes.
using Color = std::uint32_t;
constexpr Color rgb(int r, int g, int b) {
  return static_cast<Color>((b & 0xFF) << 16 | (g & 0xFF) << 8 | (r & 0xFF));
}
constexpr int redOf(Color c) { return c & 0xFF; }
constexpr int greenOf(Color c) { return (c >> 8) & 0xFF; }
constexpr int blueOf(Color c) { return (c >> 16) & 0xFF; }

// The windows' named colours, written as red, green, blue so that none reads as another.
namespace colors {
constexpr Color kBlack = rgb(0, 0, 0);
constexpr Color kWhite = rgb(255, 255, 255);
constexpr Color kRed = rgb(255, 0, 0);
constexpr Color kGreen = rgb(0, 255, 0);
constexpr Color kBlue = rgb(0, 0, 255);
constexpr Color kYellow = rgb(255, 255, 0);
constexpr Color kSilver = rgb(192, 192, 192);
constexpr Color kGrey = rgb(128, 128, 128);
constexpr Color kLightGreen = rgb(128, 255, 128);
constexpr Color kMidGreen = rgb(0, 192, 0);
// The splash's "-=ONLINE=-".
constexpr Color kOnlineGreen = rgb(0x40, 0xE2, 0x01);
constexpr Color kButtonFace = 0x8000000F;  // system colour: button face
constexpr Color kWindowText = 0x80000008;  // system colour: window text
constexpr Color kWindow = 0x80000005;      // system colour: window background
}  // namespace colors

struct Font {
  std::string name = "MS Sans Serif";
  float size = 8.25f;  // points
  bool bold = false;
  bool italic = false;
  bool underline = false;
  int charset = 0;
  bool operator==(const Font&) const = default;
};

enum class MouseButton { Left = 1, Right = 2, Middle = 4 };

struct MouseEvent {
  MouseButton button = MouseButton::Left;
  int shift = 0;
  Twips x = 0;  // relative to the control
  Twips y = 0;
};

// Keys by their classic key codes (the KeyCode of a KeyDown event). Letters and digits are their
// upper-case ASCII codes: keyFor('L'), keyFor('0').
enum class Key : int {
  Backspace = 8,
  Tab = 9,
  Enter = 13,
  Escape = 27,
  Space = 32,
  PageUp = 33,
  PageDown = 34,
  End = 35,
  Home = 36,
  Left = 37,
  Up = 38,
  Right = 39,
  Down = 40,
  Delete = 46,
  NumPad0 = 96,
  Add = 107,  // on the numeric keypad
  Subtract = 109,
  F1 = 112,
  F3 = 114,
  F5 = 116,
  F6 = 117,
  F11 = 122,
  F12 = 123,
  Plus = 187,  // the main keyboard's plus key, also with "=" on it
  Minus = 189,
  Unknown = 0,
};
constexpr Key keyFor(char letterOrDigit) {
  return static_cast<Key>(letterOrDigit >= 'a' && letterOrDigit <= 'z' ? letterOrDigit - 'a' + 'A' : letterOrDigit);
}

// The shift state of a key, as the classic Shift argument: a sum of these.
namespace shift {
constexpr int kNone = 0;
constexpr int kShift = 1;
constexpr int kCtrl = 2;
constexpr int kAlt = 4;
}  // namespace shift

enum class Alignment { Left = 0, Right = 1, Center = 2 };

// What changed on a control or form; a peer redraws or updates just that.
enum class Property {
  Visible,
  Enabled,
  Geometry,
  Caption,
  Text,
  Selection,
  Colors,
  Font,
  ToolTip,
  Picture,
  Value,
  Range,
  Style,
  Focus,
  WindowState,
  MousePointer,
  Icon,
  ShownAlone,
  Suggestions,
};

enum class MousePointer { Default = 0, Hourglass = 11 };

enum class WindowState { Normal = 0, Minimized = 1, Maximized = 2 };

enum class BorderStyle {
  None = 0,
  FixedSingle = 1,
  Sizable = 2,
  FixedDialog = 3,
  FixedToolWindow = 4,
};

}  // namespace velmora::forms
