// An address from the command line opens right after the hand-over, through the address box and
// the "go" button, as if the user had typed it. Real: forms runtime, window code. Faked: the HTML
// view (scripted), the sound player (recording).

#include "mainwindow/MainWindowFixture.h"
#include "platform/forms/Timer.h"

namespace velmora::app {
namespace {

class StartAddressTest : public testing::MainWindowFixture {
 protected:
  // The splash window's ticks, each at the timer's shortest interval.
  void ticks(int n) { h.loop.advance(n * forms::Timer::kMinimumIntervalMs); }
};

TEST_F(StartAddressTest, TheAddressOpensAfterTheHandOverAsIfTypedAndGoPressed) {
  windows.start("p.test");
  ticks(49);
  EXPECT_FALSE(windows.velmora.exists());  // nothing before the hand-over
  ticks(1);
  ASSERT_TRUE(windows.velmora.exists());
  EXPECT_EQ(view().calls, std::vector<std::string>{"Navigate p.test"});
  EXPECT_EQ(main().Text1.Text(), "p.test");
  EXPECT_TRUE(main().WebBrowser1->Visible());
  h.loop.runPosted();
  EXPECT_EQ(main().Caption(), "Velmora  -  Page http://p.test");
  EXPECT_EQ(main().loadCount, 1);
  h.loop.advance(100);
  EXPECT_TRUE(main().aktual.Enabled());
}

TEST_F(StartAddressTest, WithoutAnAddressTheMainWindowStartsAsDesigned) {
  windows.start();
  ticks(50);
  ASSERT_TRUE(windows.velmora.exists());
  EXPECT_TRUE(view().calls.empty());
  EXPECT_EQ(main().Text1.Text(), "<+-TargetURL-+>");
  EXPECT_FALSE(main().WebBrowser1->Visible());
}

}  // namespace
}  // namespace velmora::app
