// The main window's remembered addresses: the pages its view completes go into the history, the
// address box offers them, and choosing one loads it through "go". Real: forms runtime, window code,
// the history on SQLite in a scratch folder with its worker thread. Faked: the HTML view
// (scripted), the sound player, the loop (the manual one).

#include <memory>
#include <string>
#include <vector>

#include "mainwindow/MainWindowFixture.h"
#include "platform/profile/HistoryService.h"
#include "support/ScratchFolder.h"

namespace velmora::app {
namespace {


class RememberedAddressesTest : public testing::MainWindowFixture {
 protected:
  RememberedAddressesTest() { h.services.history = &history_; }

  void go(const std::string& typed) {
    main().Text1.setText(typed);
    main().Command1.userPushed();
    h.loop.runPosted();
  }

  // What the address box offers once the answer for the typed text has come back to the loop: it
  // is the one task that the history's worker posts.
  std::vector<std::string> offeredFor(const std::string& typed) {
    h.loop.runPosted();
    main().Text1.userEdited(typed);
    main().Text1.askSuggestions(typed);
    h.loop.waitForPosted();
    std::vector<std::string> found;
    for (const auto& s : main().Text1.suggestions()) found.push_back(s.text + " | " + s.description);
    return found;
  }

  testing::ScratchFolder scratch_;
  profile::HistoryService history_{h.loop, scratch_.path().string(), "2026-12-14"};
};

TEST_F(RememberedAddressesTest, CompletedPagesAreOfferedBestFirstAndAChosenOneLoadsThroughGo) {
  for (const char* typed : {"b.test", "a.test", "b.test", "c.test"}) go(typed);
  EXPECT_EQ(main().Caption(), "Velmora  -  Page http://c.test");  // the window's own handler still runs
  main().startseite_MouseUp();  // the program's own start page is not offered
  h.loop.runPosted();

  EXPECT_EQ(offeredFor("test"),
            (std::vector<std::string>{"http://b.test | Page http://b.test", "http://c.test | Page http://c.test",
                                      "http://a.test | Page http://a.test"}));
  EXPECT_TRUE(offeredFor("Startseite").empty());

  const int loads = main().loadCount;
  main().Text1.userEdited("a.t");
  main().Text1.userChoseSuggestion("http://a.test");
  EXPECT_EQ(main().Text1.Text(), "http://a.test");
  EXPECT_EQ(view().calls.back(), "Navigate http://a.test");
  h.loop.runPosted();
  EXPECT_EQ(main().loadCount, loads + 1);
  EXPECT_EQ(main().Caption(), "Velmora  -  Page http://a.test");
  EXPECT_EQ(offeredFor("a.test"), std::vector<std::string>{"http://a.test | Page http://a.test"});
  history_.close();
  EXPECT_EQ(profile::AddressHistory::open((scratch_ / profile::kHistoryDatabase).string())->bestMatches("a.test", 1).at(0).visits, 2);
}

class WithoutHistoryTest : public testing::MainWindowFixture {};

TEST_F(WithoutHistoryTest, ARunThatKeepsNoDataOffersNothing) {
  main().Text1.setText("a.test");
  main().Command1.userPushed();
  h.loop.runPosted();
  EXPECT_EQ(main().Caption(), "Velmora  -  Page http://a.test");
  EXPECT_FALSE(main().Text1.offersSuggestions());
  main().Text1.askSuggestions("a");
  h.loop.runPosted();
  EXPECT_TRUE(main().Text1.suggestions().empty());
}

}  // namespace
}  // namespace velmora::app
