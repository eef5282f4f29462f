// The main window's remembered addresses: the pages its view completes go into the history, the
// address box offers them, and choosing one loads it through "go". Real: forms runtime, window code,
// the history on SQLite in a scratch folder. Faked: the HTML view (scripted), the sound player.

#include <memory>
#include <string>
#include <vector>

#include "mainwindow/MainWindowFixture.h"
#include "platform/profile/AddressHistory.h"
#include "support/ScratchFolder.h"

namespace velmora::app {
namespace {

std::vector<std::string> texts(const std::vector<forms::TextBox::Suggestion>& suggestions) {
  std::vector<std::string> found;
  for (const auto& s : suggestions) found.push_back(s.text + " | " + s.description);
  return found;
}

class RememberedAddressesTest : public testing::MainWindowFixture {
 protected:
  RememberedAddressesTest() { h.services.history = history_.get(); }

  void go(const std::string& typed) {
    main().Text1.setText(typed);
    main().Command1.userPushed();
    h.loop.runPosted();
  }

  testing::ScratchFolder scratch_;
  std::unique_ptr<profile::AddressHistory> history_ =
      profile::AddressHistory::open((scratch_ / profile::kHistoryDatabase).string());
};

TEST_F(RememberedAddressesTest, CompletedPagesAreOfferedBestFirstAndAChosenOneLoadsThroughGo) {
  ASSERT_NE(history_, nullptr);
  for (const char* typed : {"b.test", "a.test", "b.test", "c.test"}) go(typed);
  EXPECT_EQ(main().Caption(), "Velmora  -  Page http://c.test");  // the window's own handler still runs
  main().startseite_MouseUp();  // the program's own start page is not offered
  h.loop.runPosted();

  EXPECT_EQ(texts(main().Text1.suggestionsFor("test")),
            (std::vector<std::string>{"http://b.test | Page http://b.test", "http://c.test | Page http://c.test",
                                      "http://a.test | Page http://a.test"}));
  EXPECT_TRUE(main().Text1.suggestionsFor("Startseite").empty());

  const int loads = main().loadCount;
  main().Text1.userEdited("a.t");
  main().Text1.userChoseSuggestion("http://a.test");
  EXPECT_EQ(main().Text1.Text(), "http://a.test");
  EXPECT_EQ(view().calls.back(), "Navigate http://a.test");
  h.loop.runPosted();
  EXPECT_EQ(main().loadCount, loads + 1);
  EXPECT_EQ(main().Caption(), "Velmora  -  Page http://a.test");
  EXPECT_EQ(texts(main().Text1.suggestionsFor("a.test")), std::vector<std::string>{"http://a.test | Page http://a.test"});
  EXPECT_EQ(history_->bestMatches("a.test", 1).at(0).visits, 2);
}

class WithoutHistoryTest : public testing::MainWindowFixture {};

TEST_F(WithoutHistoryTest, ARunThatKeepsNoDataOffersNothing) {
  main().Text1.setText("a.test");
  main().Command1.userPushed();
  h.loop.runPosted();
  EXPECT_EQ(main().Caption(), "Velmora  -  Page http://a.test");
  EXPECT_FALSE(main().Text1.offersSuggestions());
  EXPECT_TRUE(main().Text1.suggestionsFor("a").empty());
}

}  // namespace
}  // namespace velmora::app
