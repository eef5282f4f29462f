// The splash window with the manual loop and a recording sound player; nothing else is faked.

#include <gtest/gtest.h>

#include "app/Startlogo.h"
#include "platform/forms/FormInstance.h"
#include "support/Harness.h"

namespace velmora::app {
namespace {

// The expected state of the splash after a given number of timer ticks: the label's text, font and
// colour, how often the sound has started, how often the hand-over callback has run, and whether
// the splash is still shown.
struct TickRow {
  int tick;
  const char* label;
  float fontSize;
  bool bold;
  forms::Color color;
  int soundStarts;
  int mainShown;
  bool splashVisible;
};

class StartlogoTest : public ::testing::Test {
 protected:
  testing::Harness h;
  int mainShown = 0;
  bool splashVisibleAtHandOver = true;
  // Created on first use through the arrow; the callback counts hand-overs and records the
  // splash's visibility at that moment, so the test can check it was already hidden.
  forms::FormInstance<Startlogo> splash{h.app, [this] {
    return std::make_unique<Startlogo>(h.app, h.services, [this] {
      ++mainShown;
      splashVisibleAtHandOver = splash->Visible();
    });
  }};
};

TEST_F(StartlogoTest, CountsDownPlaysTheSoundAndHandsOverOnTheFiftiethTick) {
  splash->Show();
  EXPECT_EQ(splash->Label1.Caption(), "Label1");
  EXPECT_EQ(mainShown, 0);

  // The rows are cumulative and in tick order: the label shows 100 minus twice the tick (98 at 1,
  // 12 at 44), turns to the online text at 45 with one sound start, and hands over at 50.
  const TickRow rows[] = {
      {1, "98", 8.25f, true, 0x00FF0000, 0, 0, true},
      {2, "96", 8.25f, true, 0x00FF0000, 0, 0, true},
      {44, "12", 8.25f, true, 0x00FF0000, 0, 0, true},
      {45, "-=ONLINE=-", 15.0f, false, 0x0001E240, 1, 0, true},
      {49, "-=ONLINE=-", 15.0f, false, 0x0001E240, 1, 0, true},
      {50, "-=ONLINE=-", 15.0f, false, 0x0001E240, 1, 1, false},
      {200, "-=ONLINE=-", 15.0f, false, 0x0001E240, 1, 1, false},
  };
  int done = 0;
  auto& player = *h.soundPlayers.at(0);
  for (const auto& row : rows) {
    // Advances only by the ticks since the last row, e.g. from 44 to 45 is 10 ms.
    h.loop.advance((row.tick - done) * 10);  // the 1 ms timer ticks every 10 ms: 50 ticks take 500 ms
    done = row.tick;
    SCOPED_TRACE(row.tick);
    EXPECT_EQ(splash->Label1.Caption(), row.label);
    EXPECT_FLOAT_EQ(splash->Label1.Font().size, row.fontSize);
    EXPECT_EQ(splash->Label1.Font().bold, row.bold);
    EXPECT_TRUE(splash->Label1.Font().italic);
    EXPECT_EQ(splash->Label1.ForeColor(), row.color);
    EXPECT_EQ(player.starts(), row.soundStarts);
    EXPECT_EQ(mainShown, row.mainShown);
    EXPECT_EQ(splash->Visible(), row.splashVisible);
  }
  EXPECT_EQ(player.FileName(), "online1.wav");
  EXPECT_TRUE(player.AutoStart());
  EXPECT_FALSE(splashVisibleAtHandOver);
  // Stopped at the hand-over: the count stays at 0 and the window stays loaded.
  EXPECT_EQ(splash->countdown, 0);
  EXPECT_FALSE(splash->Timer1.running());
  EXPECT_TRUE(splash.exists());
}

TEST_F(StartlogoTest, TenIsNeverShownAsANumber) {
  splash->Show();
  // By the count of 100 minus twice the tick, tick 45 would show 10, but the online text replaces
  // it there.
  for (int tick = 1; tick <= 50; ++tick) {
    h.loop.advance(10);
    EXPECT_NE(splash->Label1.Caption(), "10");
  }
}

}  // namespace
}  // namespace velmora::app
