// An address from the command line opens right after the hand-over, through the address box and
// the "go" button, as if the user had typed it. Real: forms runtime, window code. Faked: the HTML
// view (scripted), the sound player (recording).

#include "mainwindow/MainWindowFixture.h"

namespace velmora::app {
namespace {

class StartAddressTest : public testing::MainWindowFixture {
 protected:
  void handOver() { h.loop.advance(50); }  // the splash window's 50 ticks of 1 ms
};

TEST_F(StartAddressTest, TheAddressOpensAfterTheHandOverAsIfTypedAndGoPressed) {
  windows.start("p.test");
  h.loop.advance(49);
  EXPECT_FALSE(windows.velmora.exists());  // nothing before the hand-over
  h.loop.advance(1);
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
  handOver();
  ASSERT_TRUE(windows.velmora.exists());
  EXPECT_TRUE(view().calls.empty());
  EXPECT_EQ(main().Text1.Text(), "<+-TargetURL-+>");
  EXPECT_FALSE(main().WebBrowser1->Visible());
}

}  // namespace
}  // namespace velmora::app
