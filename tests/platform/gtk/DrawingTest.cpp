// What the canvas draws, read back from the X server: stacking order, picture borders, labels,
// frames, lines, placeholders for missing pictures, and drawing at once on request. Real: X server,
// GTK, peers, forms runtime, fonts. Made up: the test form and its solid-colour pictures.
// With VELMORA_SCREENSHOT=<file.png> the showcase test also saves its window for a person to see.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include <cairomm/context.h>

#include "GtkFormTest.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/Frame.h"
#include "platform/forms/Label.h"
#include "platform/forms/Line.h"
#include "platform/forms/OptionButton.h"
#include "platform/forms/PictureBox.h"
#include "platform/forms/ProgressBar.h"
#include "platform/forms/TextBox.h"
#include "platform/gtk/OptionButtonPeer.h"
#include "platform/gtk/PictureCache.h"

namespace velmora::testing {
namespace {

using namespace forms;

// Pixel positions: twips are pixels times 15.
constexpr Twips px(int pixels) { return pixels * 15.0f; }

class DrawingTest : public GtkFormTest {
 protected:
  PictureBox& addPicture(const std::string& name, int x, int y, int w, int h, const std::string& picture) {
    auto& box = form->add<PictureBox>(name);
    box.Move(px(x), px(y), px(w), px(h));
    box.setPicture(picture);
    return box;
  }
};

TEST_F(DrawingTest, PicturesStackInTheFormsOrderAboveItsBackgroundPicture) {
  form->setBackColor(colors::kBlack);
  form->setPicture("0000ff-100x100");
  auto& a = addPicture("A", 10, 10, 40, 40, "ff0000-40x40");
  auto& b = addPicture("B", 30, 30, 40, 40, "00ff00-40x40");
  showForm(100, 100, 200, 150);

  ASSERT_TRUE(waitForPixel(35, 35, 0x00FF00));  // B was added later, so it lies above A
  EXPECT_EQ(pixel(15, 15), 0xFF0000u);
  EXPECT_EQ(pixel(5, 5), 0x0000FFu);      // the form's picture
  EXPECT_EQ(pixel(150, 120), 0x000000u);  // the form's colour beyond its picture

  a.ZOrder();
  ASSERT_TRUE(waitForPixel(35, 35, 0xFF0000));
  b.setVisible(false);
  ASSERT_TRUE(waitForPixel(60, 60, 0x0000FF));
}

TEST_F(DrawingTest, TheFormsColourAndPictureChangeWhileItIsShown) {
  form->setBackColor(colors::kBlack);
  showForm(100, 100, 100, 60);
  ASSERT_TRUE(waitForPixel(50, 30, 0x000000));
  form->setBackColor(rgb(0, 0, 255));
  ASSERT_TRUE(waitForPixel(50, 30, 0x0000FF));
  form->setPicture("ff0000-60x40");
  ASSERT_TRUE(waitForPixel(50, 30, 0xFF0000));
  EXPECT_EQ(pixel(70, 50), 0x0000FFu);
}

TEST_F(DrawingTest, ABorderedPictureSitsInsideATwoPixelSunkenBorder) {
  form->setBackColor(colors::kBlack);
  auto& logo = form->add<PictureBox>("Logo");
  logo.Move(px(40), px(40), 1560, 360);  // 104 x 24: a 100 x 20 picture inside 2 pixels each side
  logo.setPicture("ffff00-100x20");
  logo.setBorderStyle(BorderStyle::FixedSingle);
  showForm(100, 100, 200, 100);

  ASSERT_TRUE(waitForPixel(42, 42, 0xFFFF00));
  struct Case {
    int x, y;
    std::uint32_t rgb;
  } cases[] = {
      {141, 61, 0xFFFF00},  // the picture's last pixel
      {40, 40, 0x808080},   // outer edge above and left: shadow
      {41, 41, 0x000000},   // inner edge: dark
      {143, 63, 0xFFFFFF},  // outer edge below and right: highlight
      {142, 62, 0xC0C0C0},  // inner edge below and right: light
      {144, 50, 0x000000},  // outside: the form
  };
  for (const auto& c : cases) EXPECT_EQ(pixel(c.x, c.y), c.rgb) << c.x << "," << c.y;
}

TEST_F(DrawingTest, LabelsFramesAndLinesDrawInTheirColours) {
  form->setBackColor(colors::kBlack);
  auto& filled = form->add<Label>("Filled");
  filled.Move(px(10), px(10), px(60), px(20));
  filled.setBackColor(rgb(0, 0, 255));
  filled.setForeColor(rgb(255, 255, 0));
  filled.setCaption("&Label");
  auto& clear = form->add<Label>("Clear");
  clear.Move(px(80), px(10), px(60), px(20));
  clear.setTransparent(true);
  clear.setCaption("x");
  auto& frame = form->add<Frame>("Frame");
  frame.Move(px(10), px(40), px(100), px(50));
  frame.setBackColor(rgb(0, 128, 0));
  frame.setCaption("Frame");
  auto& line = form->add<Line>("Line");
  line.setEnds(px(20), px(100), px(100), px(100));
  line.setBorderColor(colors::kWhite);
  line.setBorderWidth(2);
  showForm(100, 100, 200, 120);

  ASSERT_TRUE(waitForPixel(68, 28, 0x0000FF));  // the filled label's colour, right of its text
  EXPECT_EQ(pixel(138, 28), 0x000000u);          // a transparent label shows the form through
  EXPECT_EQ(pixel(60, 85), 0x008000u);           // the frame's inside
  EXPECT_EQ(pixel(10, 85), 0x808080u);           // its etched border: shadow line...
  EXPECT_EQ(pixel(11, 85), 0xFFFFFFu);           // ...and highlight line
  EXPECT_EQ(pixel(50, 99), 0xFFFFFFu);           // a two-pixel line on rows 99 and 100
  EXPECT_EQ(pixel(50, 100), 0xFFFFFFu);
  EXPECT_EQ(pixel(50, 98), 0x000000u);
  EXPECT_EQ(pixel(50, 101), 0x000000u);
  EXPECT_EQ(pixel(19, 100), 0x000000u);
  EXPECT_EQ(pixel(100, 100), 0x000000u);

  // Some pixel of the label's text is in its text colour.
  bool yellow = false;
  for (int x = 10; x < 40 && !yellow; ++x)
    for (int y = 10; y < 30 && !yellow; ++y) yellow = pixel(x, y) == 0xFFFF00;
  EXPECT_TRUE(yellow);
}

TEST_F(DrawingTest, ACaptionMadeToJustFitStaysOnOneLine) {
  // "BG 1" in bold Arial 8.25 pt under an option mark: 25 x 17 pixels.
  form->setBackColor(colors::kBlack);
  auto& label = form->add<Label>("Label10");
  label.Move(px(10), px(10), 375, 255);
  label.setTransparent(true);
  label.setAlignment(Alignment::Center);
  label.setForeColor(rgb(0, 255, 0));
  label.setFont(Font{"Arial", 8.25f, true, false, false, 0});
  label.setCaption("BG 1");
  showForm(100, 100, 60, 40);
  auto greenIn = [&](int top, int bottom) {
    for (int y = top; y < bottom; ++y)
      for (int x = 10; x < 35; ++x)
        if (pixel(x, y) == 0x00FF00) return true;
    return false;
  };
  ASSERT_TRUE(waitUntil([&] { return greenIn(10, 22); }, "the caption drawn"));
  EXPECT_FALSE(greenIn(23, 27));  // nothing wrapped onto a second line
}

TEST_F(DrawingTest, RepaintNowDrawsBeforeTheLoopRunsAgain) {
  form->setBackColor(colors::kBlack);
  auto& status = form->add<Label>("Status");
  status.Move(px(10), px(10), px(100), px(20));
  status.setBackColor(rgb(0, 0, 255));
  showForm(100, 100, 150, 50);
  ASSERT_TRUE(waitForPixel(100, 25, 0x0000FF));

  // A long step: the label changes and is drawn without returning to the loop.
  status.setBackColor(rgb(255, 0, 0));
  status.peer()->repaintNow();
  EXPECT_EQ(pixel(100, 25), 0xFF0000u);
}

TEST_F(DrawingTest, AMissingPictureShowsAPlaceholder) {
  form->setBackColor(colors::kBlack);
  auto& missing = form->add<PictureBox>("Missing");
  missing.Move(px(10), px(10), px(30), px(30));
  missing.setPicture("no-such-picture");
  showForm(100, 100, 100, 60);
  ASSERT_TRUE(waitForPixel(30, 12, 0xFF00FF));
  EXPECT_EQ(pixel(45, 12), 0x000000u);
}

TEST_F(DrawingTest, EveryPictureOfAWindowIsReadyWhenItShowsAndSwitchingDecodesNothing) {
  form->setBackColor(colors::kBlack);
  auto& shown = addPicture("Shown", 10, 10, 20, 20, "00ff00-20x20");
  auto& hidden = addPicture("Hidden", 10, 10, 20, 20, "0000ff-20x20");
  hidden.setVisible(false);
  const int before = picturesMade;
  showForm(100, 100, 60, 40);
  ASSERT_TRUE(waitForPixel(20, 20, 0x00FF00));
  EXPECT_EQ(picturesMade - before, 2) << "the hidden picture was not made ready with its window";

  shown.setVisible(false);
  hidden.setVisible(true);
  ASSERT_TRUE(waitForPixel(20, 20, 0x0000FF));
  EXPECT_EQ(picturesMade - before, 2) << "showing the other picture decoded it";
}

// 0xRRGGBB of a drawing surface's top left pixel, drawn as a window would draw it.
std::uint32_t topLeftColour(const Cairo::RefPtr<Cairo::Surface>& surface) {
  const auto drawn = Cairo::ImageSurface::create(Cairo::FORMAT_RGB24, 1, 1);
  const auto cr = Cairo::Context::create(drawn);
  cr->set_source(surface, 0, 0);
  cr->paint();
  drawn->flush();
  return *reinterpret_cast<const std::uint32_t*>(drawn->get_data()) & 0xFFFFFF;
}

TEST(PictureCacheTest, DecodesEachPictureOnceAndRemembersMissingOnes) {
  int loads = 0;
  gtk::PictureCache cache([&](const std::string& name) {
    ++loads;
    return GtkFormTest::testPicture(name);
  });
  EXPECT_EQ(cache.get("ff0000-4x2")->get_width(), 4);
  EXPECT_EQ(cache.get("ff0000-4x2"), cache.get("ff0000-4x2"));
  EXPECT_TRUE(cache.surface("ff0000-4x2"));
  EXPECT_FALSE(cache.get("missing"));
  EXPECT_FALSE(cache.surface("missing"));
  EXPECT_EQ(loads, 2);
}

// Pictures asked for ahead are decoded on another thread, each once, and draw as any other.
TEST(PictureCacheTest, PrefetchedPicturesAreDecodedOnceOnAnotherThreadAndDrawTheSame) {
  std::mutex mutex;
  std::vector<std::pair<std::string, std::thread::id>> loads;
  gtk::PictureCache cache([&](const std::string& name) {
    {
      const std::lock_guard<std::mutex> lock(mutex);
      loads.emplace_back(name, std::this_thread::get_id());
    }
    return GtkFormTest::testPicture(name);
  });
  cache.prefetch({"ff0000-4x2", "missing"});
  cache.prefetch({"ff0000-4x2"});  // asked for again before it is used: not decoded again

  const Cairo::RefPtr<Cairo::Surface> red = cache.surface("ff0000-4x2");
  ASSERT_TRUE(red);
  EXPECT_EQ(topLeftColour(red), 0xFF0000u);
  EXPECT_FALSE(cache.surface("missing"));
  EXPECT_FALSE(cache.get("missing"));

  const std::lock_guard<std::mutex> lock(mutex);
  ASSERT_EQ(loads.size(), 2u);
  for (const auto& [name, thread] : loads) EXPECT_NE(thread, std::this_thread::get_id()) << name;
}

// While the loop has nothing else to do, pictures decoded ahead become drawing surfaces without
// anyone asking, so that the window that shows them later only takes them. A cache that goes
// before the loop comes round leaves nothing behind for it.
TEST_F(DrawingTest, PrefetchedPicturesBecomeSurfacesWhileTheLoopIdles) {
  int loads = 0;
  auto countingLoader = [&](const std::string& name) {
    ++loads;  // the loader runs on the worker; read only after the surfaces are made
    return GtkFormTest::testPicture(name);
  };
  {
    gtk::PictureCache gone(countingLoader);
    gone.prefetch({"0000ff-20x20"});
  }
  gtk::PictureCache cache(countingLoader);
  cache.prefetch({"ff0000-4x2", "00ff00-20x20", "missing"});
  ASSERT_TRUE(waitUntil(
      [&] { return cache.hasSurface("ff0000-4x2") && cache.hasSurface("00ff00-20x20") && cache.hasSurface("missing"); },
      "the prefetched pictures made into surfaces"));
  EXPECT_EQ(loads, 4);

  const Cairo::RefPtr<Cairo::Surface> green = cache.surface("00ff00-20x20");
  ASSERT_TRUE(green);
  EXPECT_EQ(topLeftColour(green), 0x00FF00u);
  EXPECT_FALSE(cache.surface("missing"));
  EXPECT_EQ(loads, 4) << "a picture was decoded again";
}

TEST(PictureCacheTest, TheProgramsPicturesComeFromTheCompiledInResources) {
  gtk::PictureCache cache;
  auto button = cache.get("button-back");
  ASSERT_TRUE(button);
  EXPECT_EQ(button->get_width(), 25);
  EXPECT_EQ(button->get_height(), 25);
  auto splash = cache.get("splash");
  ASSERT_TRUE(splash);
  EXPECT_EQ(splash->get_width(), 250);
  EXPECT_FALSE(cache.get("no-such-picture"));
}

// A decoded picture's bytes in the program file are given back to the system; read again, they
// decode to the same picture.
TEST(PictureCacheTest, APictureDecodedAgainAfterItsBytesWereGivenBackIsTheSame) {
  for (const char* name : {"bg1", "splash", "logo"}) {
    const Glib::RefPtr<Gdk::Pixbuf> first = gtk::PictureCache::loadResource(name);
    const Glib::RefPtr<Gdk::Pixbuf> again = gtk::PictureCache::loadResource(name);
    ASSERT_TRUE(first && again) << name;
    ASSERT_EQ(first->get_byte_length(), again->get_byte_length()) << name;
    EXPECT_EQ(std::memcmp(first->get_pixels(), again->get_pixels(), first->get_byte_length()), 0) << name;
  }
}

TEST_F(DrawingTest, Showcase) {
  // One of each control, as a person would see them; checked by eye from the saved picture.
  form->setCaption("Showcase");
  form->setBackColor(colors::kBlack);
  form->setPicture("101040-400x300");
  auto& title = form->add<Label>("Title");
  title.Move(px(10), px(8), px(220), px(30));
  title.setTransparent(true);
  title.setForeColor(rgb(0, 255, 0));
  title.setFont(Font{"Comic Sans MS", 14.25f, false, false, true, 0});
  title.setCaption("Velmora && the &Showcase");
  auto& frame = form->add<Frame>("Frame1");
  frame.Move(px(10), px(45), px(230), px(110));
  frame.setBackColor(colors::kBlack);
  frame.setForeColor(rgb(0, 255, 0));
  frame.setFont(Font{"Comic Sans MS", 9.75f, true, false, false, 0});
  frame.setCaption("Skin-Browser");
  auto& warning = form->add<Label>("Warning", &frame);
  warning.Move(px(8), px(25), px(150), px(40));
  warning.setTransparent(true);
  warning.setAlignment(Alignment::Center);
  warning.setForeColor(rgb(255, 0, 0));
  warning.setCaption("Make sure that the five files exist. Otherwise the application will collapse.");
  std::vector<OptionButton*> options;
  for (int i = 0; i < 3; ++i) {
    auto& o = form->add<OptionButton>("Option" + std::to_string(i + 1), &frame);
    o.Move(px(20 + 40 * i), px(75), px(15), px(15));
    o.setBackColor(colors::kBlack);
    o.setCaption("Option" + std::to_string(i + 1));
    options.push_back(&o);
  }
  auto& wide = form->add<OptionButton>("Wide", &frame);
  wide.Move(px(140), px(75), px(85), px(18));
  wide.setBackColor(colors::kBlack);
  wide.setForeColor(rgb(255, 255, 0));
  wide.setCaption("Wide one");
  auto& stats = form->add<TextBox>("Stats");
  stats.Move(px(250), px(10), px(102), px(14));
  stats.setBackColor(colors::kBlack);
  stats.setForeColor(rgb(0, 255, 0));
  stats.setFont(Font{"Terminal", 6, true, false, false, 255});
  stats.setText("12345 Bytes");
  auto& address = form->add<TextBox>("Address");
  address.Move(px(250), px(30), px(140), px(21));
  address.setBackColor(colors::kBlack);
  address.setForeColor(rgb(192, 192, 192));
  address.setFont(Font{"Comic Sans MS", 8.25f, false, false, false, 0});
  address.setText("<+-TargetURL-+>");
  auto& memo = form->add<TextBox>("Memo");
  memo.Move(px(250), px(60), px(140), px(60));
  memo.setMultiLine(true);
  memo.setVerticalScrollBar(true);
  memo.setBackColor(rgb(0, 255, 0));
  memo.setText("A long title that wraps inside the multi-line box\r\nand a second line");
  auto& send = form->add<CommandButton>("Send");
  send.Move(px(10), px(165), px(113), px(19));
  send.setGraphical(true);
  send.setBackColor(rgb(0, 255, 0));
  send.setFont(Font{"Arial", 8.25f, false, false, false, 0});
  send.setCaption("Email &Senden");
  auto& plain = form->add<CommandButton>("Plain");
  plain.Move(px(130), px(165), px(80), px(23));
  plain.setCaption("&Close");
  auto& bar = form->add<ProgressBar>("Bar");
  bar.Move(px(220), px(165), px(170), px(19));
  bar.setMax(100);
  bar.setValue(40);
  auto& logo = form->add<PictureBox>("Logo");
  logo.Move(px(250), px(130), 1560, 360);
  logo.setPicture("c0c0ff-100x20");
  logo.setBorderStyle(BorderStyle::FixedSingle);
  auto& line = form->add<Line>("Line1");
  line.setEnds(px(10), px(195), px(390), px(195));
  line.setBorderColor(colors::kWhite);
  line.setBorderWidth(2);
  showForm(100, 100, 400, 200);
  options[1]->setValue(true);
  settle();

  // A narrow option button shows only its mark; a wide one its caption too.
  auto captionShown = [](OptionButton& o) { return dynamic_cast<gtk::OptionButtonPeer&>(*o.peer()).captionShown(); };
  EXPECT_FALSE(captionShown(*options[0]));
  EXPECT_TRUE(captionShown(wide));
  EXPECT_TRUE(dynamic_cast<gtk::OptionButtonPeer&>(*options[1]->peer()).radio()->get_active());
  EXPECT_FALSE(dynamic_cast<gtk::OptionButtonPeer&>(*options[0]->peer()).radio()->get_active());
  options[1]->setValue(false);
  EXPECT_FALSE(dynamic_cast<gtk::OptionButtonPeer&>(*options[1]->peer()).radio()->get_active());
  options[1]->setValue(true);
  // The statistics box keeps its 14 pixels in spite of its text.
  EXPECT_EQ(allocationOf(stats).get_height(), 14);
  // The progress bar is filled over its whole height to 40 % of its width.
  waitForFrame();
  EXPECT_NE(pixel(221 + 60, 175), pixel(221 + 100, 175));
  EXPECT_EQ(pixel(221 + 60, 168), pixel(221 + 60, 181));

  if (const char* file = std::getenv("VELMORA_SCREENSHOT")) {
    waitForFrame();
    auto gw = peer().window().get_window();
    Glib::RefPtr<Gdk::Pixbuf> shot = Glib::wrap(gdk_pixbuf_get_from_window(gw->gobj(), 0, 0, 400, 200));
    shot->save(file, "png");
  }
}

}  // namespace
}  // namespace velmora::testing
