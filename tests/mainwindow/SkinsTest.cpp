// The five backgrounds of the main window and what rides on BG1: the reset button of the
// statistics readout, and the statistics timer that samples whatever the background. Real: forms
// runtime and window code; faked: the HTML view (scripted) and the registry's contents (in memory).

#include "mainwindow/MainWindowFixture.h"
#include "platform/registry/MemoryStore.h"

namespace velmora::mainwindow {
namespace {

class Skins : public testing::MainWindowFixture {
 protected:
  std::vector<bool> shown() {
    auto& w = main();
    return {w.BG1.Visible(), w.BG2.Visible(), w.BG3.Visible(), w.BG4.Visible(), w.BG5.Visible()};
  }
  // Puts the window into a state with any set of backgrounds visible (also none, or several).
  void force(int mask) {
    forms::PictureBox* bgs[] = {&main().BG1, &main().BG2, &main().BG3, &main().BG4, &main().BG5};
    for (int i = 0; i < 5; ++i) bgs[i]->setVisible((mask >> i) & 1);
  }
};

TEST_F(Skins, EachChoiceFromAnyStateLeavesExactlyThatBackgroundVisible) {
  EXPECT_EQ(shown(), (std::vector<bool>{true, false, false, false, false}));
  for (int from = 0; from < 32; ++from) {
    for (int n = 1; n <= 5; ++n) {
      force(from);
      main().showBackground(n);
      std::vector<bool> expected(5, false);
      expected[static_cast<std::size_t>(n - 1)] = true;
      EXPECT_EQ(shown(), expected) << "from mask " << from << " choosing " << n;
    }
  }
}

TEST_F(Skins, TheResetButtonGoesWithBG1AndTheStatisticsKeepSampling) {
  auto& w = main();
  h.registryStore->setValue(registry::HKEY_DYN_DATA, "PerfStats\\StatData", "Dial-Up Adapter\\BytesRecvd",
                            registry::Value::dword(1000));
  for (int n : {2, 3, 4, 5, 1}) {
    SCOPED_TRACE(n);
    w.showBackground(n);
    EXPECT_EQ(w.Command2.shownOnScreen(), n == 1);
    EXPECT_TRUE(w.Command2.Visible());  // its own property is untouched; its container hides it
    h.registryStore->setValue(registry::HKEY_DYN_DATA, "PerfStats\\StatData", "Dial-Up Adapter\\BytesRecvd",
                              registry::Value::dword(1000 * static_cast<std::uint32_t>(n)));
    tick();
    EXPECT_EQ(w.Text2.Text(), "eB: " + std::to_string(1000 * n));
  }
  // A click reaches the reset button only while BG1 is shown.
  w.showBackground(3);
  testing::clickOn(w.Command2);
  w.Command2.userPushed();
  EXPECT_EQ(w.statistics.receivedBase(), 0);
  w.showBackground(1);
  w.Command2.userPushed();
  EXPECT_EQ(w.statistics.receivedBase(), 1000);
}

}  // namespace
}  // namespace velmora::mainwindow
