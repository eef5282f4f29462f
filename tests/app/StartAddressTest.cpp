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

// What a later start of the program hands over reaches the main window through the same address
// box and "go" button; during the splash it waits for the hand-over, and the last one given wins.
TEST_F(StartAddressTest, ALaterStartsAddressOpensAsIfTypedAndDuringTheSplashWaitsForTheHandOver) {
  windows.start("first.test");
  ticks(10);
  windows.openFromAnotherStart("second.test");
  windows.openFromAnotherStart("");  // only "to the front": the address stays
  EXPECT_FALSE(windows.velmora.exists());
  ticks(40);
  ASSERT_TRUE(windows.velmora.exists());
  EXPECT_EQ(view().calls, std::vector<std::string>{"Navigate second.test"});
  h.loop.runPosted();
  EXPECT_EQ(main().loadCount, 1);

  windows.openFromAnotherStart("third.test");
  EXPECT_EQ(main().Text1.Text(), "third.test");
  h.loop.runPosted();
  EXPECT_EQ(view().calls, (std::vector<std::string>{"Navigate second.test", "Navigate third.test"}));
  EXPECT_EQ(main().Caption(), "Velmora  -  Page http://third.test");
  EXPECT_EQ(main().loadCount, 2);
  EXPECT_EQ(main().backCount, 2);

  // Without an address only the window comes forward: nothing is navigated.
  windows.openFromAnotherStart("");
  h.loop.runPosted();
  EXPECT_EQ(view().calls.size(), 2u);
  EXPECT_TRUE(main().Visible());
}

TEST_F(StartAddressTest, StartNoticesAreShownOnceAfterTheHandOver) {
  std::vector<std::string> shown;
  h.app.setMessageBoxHandler([&](const std::string&, const std::string& text) {
    // Over the main window, once it shows its start address.
    EXPECT_TRUE(windows.velmora.exists() && windows.velmora->Visible());
    EXPECT_EQ(view().calls, std::vector<std::string>{"Navigate p.test"});
    shown.push_back(text);
  });
  windows.addStartNotice("eins");
  windows.addStartNotice("zwei");
  windows.start("p.test");
  ticks(50);
  h.loop.runPosted();
  EXPECT_EQ(shown, (std::vector<std::string>{"eins", "zwei"}));
  EXPECT_EQ(view().calls, std::vector<std::string>{"Navigate p.test"});
  h.loop.runPosted();
  ticks(100);
  EXPECT_EQ(shown.size(), 2u);
}

}  // namespace
}  // namespace velmora::app
