// The text and number rules of the GTK peers: access keys, line breaks and offsets, font stand-ins
// and sizes, colours, the progress bar's fill. Pure functions; nothing is faked and no window opens.

#include <gtest/gtest.h>

#include "platform/gtk/AccessKey.h"
#include "platform/gtk/Colors.h"
#include "platform/gtk/Fonts.h"
#include "platform/gtk/Geometry.h"
#include "platform/gtk/LineBreaks.h"
#include "platform/gtk/ProgressBarPeer.h"

namespace velmora::gtk {
namespace {

// Each case pairs a caption with the label text it yields, the byte ranges [begin, end) in that
// text to underline, and the GTK mnemonic string; ranges count bytes, so the second ü in "zurück
// über" spans {8, 10}.
struct AccessKeyCase {
  std::string caption;
  std::string shown;
  std::vector<std::pair<int, int>> underlined;
  std::string mnemonic;
};

TEST(AccessKeyTest, MarksTheCharacterAfterAnAmpersand) {
  // "&&" yields a literal "&", and a lone "&" at the end stays as typed. "&&&Refresh" shows
  // "&Refresh" with R at byte 1. Only the first access key becomes the mnemonic's "_", although
  // every marked character is underlined. A literal "_" is doubled so that GTK does not take it
  // for a mnemonic.
  const AccessKeyCase cases[] = {
      {"&Close", "Close", {{0, 1}}, "_Close"},
      {"Email &Senden", "Email Senden", {{6, 7}}, "Email _Senden"},
      {"Info && Skin", "Info & Skin", {}, "Info & Skin"},
      {"&&&Refresh", "&Refresh", {{1, 2}}, "&_Refresh"},
      {"trailing&", "trailing&", {}, "trailing&"},
      {"&zurück &über", "zurück über", {{0, 1}, {8, 10}}, "_zurück über"},  // ü is two bytes
      {"snake_case &x", "snake_case x", {{11, 12}}, "snake__case _x"},
      {"", "", {}, ""},
  };
  for (const auto& c : cases) {
    const AccessKey::Shown shown = AccessKey::parse(c.caption);
    EXPECT_EQ(shown.text, c.shown) << c.caption;
    EXPECT_EQ(shown.underlined, c.underlined) << c.caption;
    // The mnemonic is computed from the raw caption, separately from parse, so the two must agree
    // case by case.
    EXPECT_EQ(AccessKey::mnemonic(c.caption), c.mnemonic) << c.caption;
  }
}

TEST(LineBreaksTest, ConvertsBetweenCrLfAndLineFeeds) {
  struct Case {
    // Conversion is not a round trip for lone breaks. toWidget turns a lone CR into LF, and
    // fromWidget turns every LF into CRLF. So "lone\rcr" and "lone\nlf" both come back with
    // "\r\n".
    std::string runtime, widget, back;
  } cases[] = {
      {"a\r\nb", "a\nb", "a\r\nb"},
      {"a\r\n\r\nb\r\n", "a\n\nb\n", "a\r\n\r\nb\r\n"},
      {"lone\rcr", "lone\ncr", "lone\r\ncr"},
      {"lone\nlf", "lone\nlf", "lone\r\nlf"},
      {"no breaks", "no breaks", "no breaks"},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LineBreaks::toWidget(c.runtime), c.widget);
    EXPECT_EQ(LineBreaks::fromWidget(c.widget), c.back);
  }
}

TEST(LineBreaksTest, MapsCharacterOffsetsAcrossCrLfPairs) {
  // "zü\r\nab\r\n": runtime characters z ü CR LF a b CR LF; the widget shows z ü LF a b LF.
  const std::string text = "z\xc3\xbc\r\nab\r\n";
  struct Case {
    int runtime, widget;
  } cases[] = {{0, 0}, {2, 2}, {4, 3}, {5, 4}, {6, 5}, {8, 6}};
  for (const auto& c : cases) {
    EXPECT_EQ(LineBreaks::toWidgetOffset(text, c.runtime), c.widget) << "runtime " << c.runtime;
    EXPECT_EQ(LineBreaks::fromWidgetOffset(text, c.widget), c.runtime) << "widget " << c.widget;
  }
  // Between CR and LF lies before the line break.
  EXPECT_EQ(LineBreaks::toWidgetOffset(text, 3), 2);
}

TEST(FontsTest, UsesFreeStandInsAtNinetySixDotsPerInch) {
  struct Case {
    std::string design, family;
  } families[] = {{"Arial", "Liberation Sans"},
                  {"MS Sans Serif", "Liberation Sans"},
                  {"Comic Sans MS", "Comic Neue"},
                  {"Terminal", "Terminus"},
                  {"comic sans ms", "Comic Neue"},
                  {"DejaVu Sans", "DejaVu Sans"}};
  for (const auto& c : families) EXPECT_EQ(Fonts::family(c.design), c.family) << c.design;

  struct Size {
    float points;
    int pixels;
  } sizes[] = {{8.25f, 11}, {6, 8}, {9.75f, 13}, {14.25f, 19}, {15, 20}, {15.75f, 21}, {20.25f, 27}};
  for (const auto& s : sizes) EXPECT_EQ(Fonts::pixelSize(s.points), s.pixels) << s.points << " pt";

  // The third and fourth flags make the font bold and italic. The size is set as absolute pixels,
  // so Pango reports 11 × PANGO_SCALE rather than a point size.
  const Pango::FontDescription d = Fonts::description(forms::Font{"Arial", 8.25f, true, true, false, 0});
  EXPECT_EQ(d.get_family(), "Liberation Sans");
  EXPECT_TRUE(d.get_size_is_absolute());
  EXPECT_EQ(d.get_size(), 11 * PANGO_SCALE);
  EXPECT_EQ(d.get_weight(), Pango::WEIGHT_BOLD);
  EXPECT_EQ(d.get_style(), Pango::STYLE_ITALIC);
}

TEST(ColorsTest, PlainColoursAreBlueGreenRedAndSystemColoursComeFromTheTheme) {
  // Plain colours are stored as 0x00BBGGRR. 0x0001E240 has red 0x40, green 0xE2 and blue 0x01, so
  // it becomes "#40e201".
  EXPECT_EQ(Colors::css(0x00FF0000), "#0000ff");
  EXPECT_EQ(Colors::css(0x0001E240), "#40e201");
  EXPECT_EQ(Colors::css(forms::rgb(128, 255, 128)), "#80ff80");
  EXPECT_TRUE(Colors::isSystem(forms::colors::kButtonFace));
  EXPECT_FALSE(Colors::isSystem(forms::colors::kWhite));
  // Without a theme, the classic values stand in.
  const Gdk::RGBA face = Colors::resolve(forms::colors::kButtonFace, {});
  // GDK channels are 16-bit; shifting right by 8 gives the 0–255 value, here the classic button
  // face of 192.
  EXPECT_EQ(face.get_red_u() >> 8, 192);
  const Gdk::RGBA text = Colors::resolve(forms::colors::kWindowText, {});
  EXPECT_EQ(text.get_red_u(), 0);
  const Gdk::RGBA plain = Colors::resolve(forms::rgb(0, 255, 0), {});
  EXPECT_EQ(plain.get_green_u() >> 8, 255);
  EXPECT_EQ(plain.get_red_u(), 0);
}

TEST(ProgressBarTest, FillsTheShareOfTheRangeWithinEmptyAndFull) {
  struct Case {
    float min, max, value;
    double fraction;
  } cases[] = {{0, 100, 0, 0.0},    {0, 100, 50, 0.5},  {0, 100, 100, 1.0}, {0, 100, 130, 1.0},
               {0, 100, -5, 0.0},   {10, 20, 15, 0.5},  {0, 0, 0, 0.0},     {5, 1, 3, 0.0}};
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(ProgressBarPeer::fraction(c.min, c.max, c.value), c.fraction)
        << c.min << ".." << c.max << " at " << c.value;
}

TEST(GeometryTest, RoundsEdgesToTheNearestPixel) {
  // Twips divide by 15 and round to nearest: −500 / 15 is −33.3, giving −33, and 997 / 15 is 66.5
  // less a little, giving 66.
  EXPECT_EQ(toPixels(-500), -33);
  EXPECT_EQ(toPixels(997), 66);
  EXPECT_EQ(pixelRect(997, 2865, 1770, 360), (PixelRect{66, 191, 118, 24}));
  // Two controls that meet in twips meet on the screen.
  const PixelRect a = pixelRect(0, 0, 1000, 100), b = pixelRect(1000, 0, 1000, 100);
  EXPECT_EQ(a.x + a.width, b.x);
}

}  // namespace
}  // namespace velmora::gtk
