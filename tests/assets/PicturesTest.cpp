// The pictures compiled into the program. Real: the resource bundle the build makes, GIO's
// resource lookup and gdk-pixbuf's PNG decoder. Nothing is faked.

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>
#include <cmath>
#include <string>

#include "assets/Assets.h"

namespace velmora::assets {
namespace {

struct Rgb {
  double r = 0, g = 0, b = 0;
};

class Picture {
 public:
  explicit Picture(const std::string& name) {
    ensureRegistered();
    GError* error = nullptr;
    pixbuf_ = gdk_pixbuf_new_from_resource(("/org/velmora/pictures/" + name).c_str(), &error);
    if (error) {
      error_ = error->message;
      g_error_free(error);
    }
  }
  ~Picture() {
    if (pixbuf_) g_object_unref(pixbuf_);
  }
  Picture(const Picture&) = delete;
  Picture& operator=(const Picture&) = delete;

  bool loaded() const { return pixbuf_ != nullptr; }
  const std::string& error() const { return error_; }
  int width() const { return gdk_pixbuf_get_width(pixbuf_); }
  int height() const { return gdk_pixbuf_get_height(pixbuf_); }

  Rgb at(int x, int y) const {
    const guchar* p = gdk_pixbuf_read_pixels(pixbuf_) + y * gdk_pixbuf_get_rowstride(pixbuf_) +
                      x * gdk_pixbuf_get_n_channels(pixbuf_);
    return {p[0] / 255.0, p[1] / 255.0, p[2] / 255.0};
  }
  int alphaAt(int x, int y) const {
    if (!gdk_pixbuf_get_has_alpha(pixbuf_)) return 255;
    return gdk_pixbuf_read_pixels(pixbuf_)[y * gdk_pixbuf_get_rowstride(pixbuf_) + x * 4 + 3];
  }
  // The mean colour of a rectangle.
  Rgb mean(int x0, int y0, int x1, int y1) const {
    Rgb sum;
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x, ++n) {
        const Rgb c = at(x, y);
        sum.r += c.r, sum.g += c.g, sum.b += c.b;
      }
    return {sum.r / n, sum.g / n, sum.b / n};
  }
  double brightest(int x0, int y0, int x1, int y1) const {
    double m = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const Rgb c = at(x, y);
        m = std::max({m, c.r, c.g, c.b});
      }
    return m;
  }

 private:
  GdkPixbuf* pixbuf_ = nullptr;
  std::string error_;
};

double luminance(const Rgb& c) { return 0.3 * c.r + 0.59 * c.g + 0.11 * c.b; }
double saturation(const Rgb& c) {
  const double hi = std::max({c.r, c.g, c.b}), lo = std::min({c.r, c.g, c.b});
  return hi > 0 ? (hi - lo) / hi : 0;
}

// --- Every picture is there, at the size the windows are laid out for -------------------------

struct SizeCase {
  const char* name;
  int width, height;
};
// How the test runner names a case in its output.
void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.name << " " << c.width << "x" << c.height; }

class PictureSize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(PictureSize, IsCompiledInAtItsSize) {
  const Picture p(GetParam().name);
  ASSERT_TRUE(p.loaded()) << p.error();
  EXPECT_EQ(p.width(), GetParam().width);
  EXPECT_EQ(p.height(), GetParam().height);
}

SizeCase sizes[] = {
    {"bg1", 1024, 768},   {"bg2", 1024, 768},          {"bg3", 1024, 768},
    {"bg4", 1024, 768},   {"bg5", 1024, 768},          {"dark-pattern", 1024, 768},
    {"splash", 250, 250}, {"logo", 100, 20},           {"app-icon", 32, 32},
    {"info-icon", 32, 32}, {"mail-icon", 32, 32},
    {"button-back", 25, 25},    {"button-back-pressed", 25, 25},
    {"button-forward", 25, 25}, {"button-forward-pressed", 25, 25},
    {"button-stop", 25, 25},    {"button-stop-pressed", 25, 25},
    {"button-refresh", 25, 25}, {"button-refresh-pressed", 25, 25},
    {"button-home", 25, 25},    {"button-home-pressed", 25, 25},
    {"button-search", 25, 25},  {"button-search-pressed", 25, 25},
    {"button-info", 25, 25},    {"button-info-pressed", 25, 25},
    {"button-mail", 25, 25},    {"button-mail-pressed", 25, 25},
    {"button-skins", 25, 25},   {"button-skins-pressed", 25, 25},
    {"button-close", 42, 26},   {"button-close-pressed", 42, 26},
};

std::string testName(const char* name) {
  std::string s = name;
  std::replace(s.begin(), s.end(), '-', '_');
  return s;
}

INSTANTIATE_TEST_SUITE_P(All, PictureSize, ::testing::ValuesIn(sizes),
                         [](const auto& info) { return testName(info.param.name); });

TEST(Pictures, AnUnknownNameIsNotFound) {
  const Picture p("bg6");
  EXPECT_FALSE(p.loaded());
}

TEST(Pictures, RegisteringAgainChangesNothing) {
  ensureRegistered();
  ensureRegistered();
  const Picture p("logo");
  EXPECT_TRUE(p.loaded()) << p.error();
}

// --- The picture buttons: grey on black when released, in their colour when pressed ------------

// The colour circle in degrees: red 0, yellow 60, green 120, cyan 180, blue 240, magenta 300.
double hueOf(const Rgb& c) {
  const double hi = std::max({c.r, c.g, c.b}), lo = std::min({c.r, c.g, c.b}), d = hi - lo;
  if (d <= 0) return 0;
  double h = hi == c.r ? (c.g - c.b) / d : hi == c.g ? 2 + (c.b - c.r) / d : 4 + (c.r - c.g) / d;
  h *= 60;
  return h < 0 ? h + 360 : h;
}
double hueDistance(double a, double b) {
  const double d = std::fabs(a - b);
  return std::min(d, 360 - d);
}

struct ButtonCase {
  const char* name;
  double pressedHue;  // blue 220 and cyan 186 are told apart; a button in the other one fails
};
void PrintTo(const ButtonCase& c, std::ostream* os) { *os << c.name << " pressed hue " << c.pressedHue; }

constexpr double kRed = 0, kYellow = 52, kGreen = 128, kCyan = 186, kBlue = 220, kViolet = 268;

class PictureButton : public ::testing::TestWithParam<ButtonCase> {};

TEST_P(PictureButton, ReleasedIsGreyAndPressedIsInItsColourBothOnBlack) {
  const Picture released(GetParam().name), pressed(std::string(GetParam().name) + "-pressed");
  ASSERT_TRUE(released.loaded() && pressed.loaded());
  const int w = released.width(), h = released.height();
  for (const Picture* p : {&released, &pressed}) {
    // The ground shows in the corners outside the ball or plate.
    EXPECT_LT(p->brightest(0, 0, 2, 2), 0.1);
    EXPECT_LT(p->brightest(w - 2, h - 2, w, h), 0.1);
  }
  // Inside the ball or plate, the dark pixels are the symbol and the others are the body.
  struct Inside {
    Rgb body;
    int symbolPixels = 0;
  };
  auto inside = [&](const Picture& pic) {
    Inside in;
    int n = 0;
    for (int y = h / 4; y < h - h / 4; ++y)
      for (int x = w / 4; x < w - w / 4; ++x) {
        const Rgb c = pic.at(x, y);
        if (luminance(c) < 0.12) {
          ++in.symbolPixels;
        } else {
          in.body.r += c.r, in.body.g += c.g, in.body.b += c.b;
          ++n;
        }
      }
    if (n > 0) in.body = {in.body.r / n, in.body.g / n, in.body.b / n};
    return in;
  };
  const Inside r = inside(released), p = inside(pressed);
  EXPECT_LT(saturation(r.body), 0.15) << "released should be grey";
  EXPECT_GT(luminance(r.body), 0.2) << "released should be a light button";
  EXPECT_GT(saturation(p.body), 0.3) << "pressed should be in colour";
  EXPECT_LT(hueDistance(hueOf(p.body), GetParam().pressedHue), 16)
      << "pressed mean colour " << p.body.r << "," << p.body.g << "," << p.body.b << ", hue " << hueOf(p.body);
  EXPECT_GT(r.symbolPixels, 6) << "a black symbol";
  EXPECT_GT(p.symbolPixels, 6) << "a black symbol";
}

INSTANTIATE_TEST_SUITE_P(All, PictureButton,
                         ::testing::Values(ButtonCase{"button-back", kBlue}, ButtonCase{"button-forward", kBlue},
                                           ButtonCase{"button-stop", kRed}, ButtonCase{"button-refresh", kGreen},
                                           ButtonCase{"button-home", kGreen}, ButtonCase{"button-search", kGreen},
                                           ButtonCase{"button-info", kCyan}, ButtonCase{"button-mail", kGreen},
                                           ButtonCase{"button-skins", kYellow}, ButtonCase{"button-close", kViolet}),
                         [](const auto& info) { return testName(info.param.name); });

// --- What the windows put on top of the pictures ---------------------------------------------

// The splash window's countdown label lies over this band of its picture; the label's blue and
// green text must not drown in artwork.
TEST(Pictures, SplashLeavesTheCountdownBandDark) {
  const Picture p("splash");
  ASSERT_TRUE(p.loaded());
  EXPECT_LT(p.brightest(66, 191, 184, 216), 0.2);
  EXPECT_GT(p.brightest(0, 0, 250, 190), 0.8) << "the artwork itself should not be dark";
}

TEST(Pictures, IconsAreTransparentAroundTheirShape) {
  for (const char* name : {"app-icon", "info-icon", "mail-icon"}) {
    const Picture p(name);
    ASSERT_TRUE(p.loaded()) << name;
    EXPECT_EQ(p.alphaAt(0, 31), 0) << name;
    EXPECT_EQ(p.alphaAt(16, 16), 255) << name;
  }
}

// The site information and About windows write light text straight onto this pattern.
TEST(Pictures, DarkPatternIsDarkWhereTheSmallWindowsShowIt) {
  const Picture p("dark-pattern");
  ASSERT_TRUE(p.loaded());
  EXPECT_LT(luminance(p.mean(0, 0, 400, 300)), 0.12);
  EXPECT_GT(p.brightest(0, 0, 400, 300), 0.25) << "a pattern, not a plain dark area";
}

}  // namespace
}  // namespace velmora::assets
