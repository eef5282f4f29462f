// The page of a run that did not end cleanly, offered back after the splash: the question and its
// default, "Ja" putting the page back with its history and the window's counts and buttons as the
// navigations left them, a page that was still loading put into the address box instead, and no
// question when an address was given or a page opened first. The pages a window shows reach the
// session store with the view's history. Real: forms runtime, window code, the session store on a
// scratch folder. Faked: the HTML view (scripted), the sound player (recording), the message box.

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "mainwindow/MainWindowFixture.h"
#include "platform/forms/Timer.h"
#include "platform/profile/SessionStore.h"
#include "support/ScratchFolder.h"

namespace velmora::app {
namespace {

// The scripted view's history: the current entry's place, then the addresses.
const std::string kFourBehindOneAhead =
    "4\nhttp://a.test\nhttp://b.test\nhttp://c.test\nhttp://d.test\nhttp://e.test\nhttp://f.test\n";

class LastSessionTest : public testing::MainWindowFixture {
 protected:
  LastSessionTest() {
    h.app.setChoiceHandler([this](const std::string& text, const std::vector<std::string>&, int preset) {
      questions.push_back(text);
      presets.push_back(preset);
      return answer;
    });
  }
  void handOver() { h.loop.advance(50 * forms::Timer::kMinimumIntervalMs); }

  std::vector<std::string> questions;
  std::vector<int> presets;
  int answer = 0;  // "Ja"
};

TEST_F(LastSessionTest, JaPutsThePageBackWithItsHistoryAndTheButtonsFollowAsAfterItsNavigations) {
  windows.offerLastSession(profile::KeptPage{.state = kFourBehindOneAhead, .address = "http://e.test", .loading = false});
  windows.start();
  handOver();
  h.loop.runPosted();
  EXPECT_EQ(questions, std::vector<std::string>{
                           "Velmora wurde nicht ordnungsgemäß beendet. Die zuletzt gezeigte Seite wieder öffnen?"});
  EXPECT_EQ(presets, std::vector<int>{0});  // "Ja" is the default
  EXPECT_EQ(view().calls, std::vector<std::string>{"RestoreSession and load"});
  EXPECT_TRUE(main().WebBrowser1->Visible());
  EXPECT_EQ(main().Caption(), "Velmora  -  Page http://e.test");
  EXPECT_EQ(main().backCount, 5);
  EXPECT_EQ(main().forwardCount, 1);
  EXPECT_EQ(main().loadCount, 1);
  tick();
  EXPECT_TRUE(main().zurueck.Enabled());
  EXPECT_TRUE(main().vor.Enabled());
  EXPECT_TRUE(main().aktual.Enabled());

  // The history is the view's own again: back leads to the page before.
  testing::pressOn(main().zurueck);
  testing::releaseOn(main().zurueck);
  h.loop.runPosted();
  EXPECT_EQ(main().WebBrowser1->LocationURL(), "http://d.test");
  EXPECT_EQ(main().backCount, 4);
}

TEST_F(LastSessionTest, APageThatWasStillLoadingGoesIntoTheAddressBoxAndLoadsOnlyOnEnter) {
  windows.offerLastSession(profile::KeptPage{.state = kFourBehindOneAhead, .address = "http://e.test", .loading = true});
  windows.start();
  handOver();
  h.loop.runPosted();
  EXPECT_EQ(view().calls, std::vector<std::string>{"RestoreSession"});
  EXPECT_EQ(main().Text1.Text(), "http://e.test");
  EXPECT_FALSE(main().WebBrowser1->Visible());
  EXPECT_EQ(main().loadCount, 0);
  EXPECT_EQ(main().backCount, 5);
  tick();
  EXPECT_TRUE(main().zurueck.Enabled());

  main().Command1.userPushed();
  h.loop.runPosted();
  EXPECT_EQ(main().WebBrowser1->LocationURL(), "http://e.test");
  EXPECT_TRUE(main().WebBrowser1->Visible());
}

TEST(LastSessionQuestionTest, NeinAnAddressGivenOrAPageOpenedFirstLeaveTheLastSessionAlone) {
  struct Case {
    const char* what;
    std::string startAddress;
    bool offeredAfterTheHandOver;
    bool userOpensAPageFirst;
    bool addressHandedOverWhileAsked;
    int answer;
    std::size_t questionsAsked;
  };
  const std::vector<Case> cases{
      {"Nein", "", false, false, false, 1, 1},
      {"an address given", "p.test", false, false, false, 0, 0},
      {"offered late, nothing opened yet", "", true, false, false, 0, 1},
      {"offered late, after the user opened a page", "", true, true, false, 0, 0},
      {"Ja, after a later start handed over an address", "", false, false, true, 0, 1},
  };
  for (const Case& c : cases) {
    testing::Harness harness;
    VelmoraApp app(harness.app, harness.services);
    std::vector<std::string> asked;
    harness.app.setChoiceHandler([&](const std::string& text, const std::vector<std::string>&, int) {
      asked.push_back(text);
      if (c.addressHandedOverWhileAsked) app.openFromAnotherStart("r.test");
      return c.answer;
    });
    const profile::KeptPage kept{.state = kFourBehindOneAhead, .address = "http://e.test"};
    if (!c.offeredAfterTheHandOver) app.offerLastSession(kept);
    app.start(c.startAddress);
    harness.loop.advance(50 * forms::Timer::kMinimumIntervalMs);
    harness.loop.runPosted();
    if (c.userOpensAPageFirst) {
      app.velmora->Text1.setText("q.test");
      app.velmora->Command1.userPushed();
    }
    if (c.offeredAfterTheHandOver) app.offerLastSession(kept);
    harness.loop.runPosted();
    EXPECT_EQ(asked.size(), c.questionsAsked) << c.what;
    auto& scripted = static_cast<html::ScriptedHtmlView&>(*app.velmora->WebBrowser1);
    const bool restored = std::find(scripted.calls.begin(), scripted.calls.end(), "RestoreSession and load") !=
                          scripted.calls.end();
    EXPECT_EQ(restored, c.questionsAsked == 1 && c.answer == 0 && !c.addressHandedOverWhileAsked) << c.what;
    if (c.addressHandedOverWhileAsked) {
      EXPECT_EQ(app.velmora->WebBrowser1->LocationURL(), "http://r.test") << c.what;
    }
    if (!restored && c.startAddress.empty() && !c.userOpensAPageFirst && !c.addressHandedOverWhileAsked) {
      EXPECT_FALSE(app.velmora->WebBrowser1->Visible()) << c.what;
    }
  }
}

TEST(KeptSessionTest, EachPageTheViewCommitsAndCompletesIsKeptWithTheViewsHistory) {
  testing::ScratchFolder scratch;
  testing::Harness harness;
  profile::SessionStore store(harness.loop, scratch.path().string(), {});
  std::vector<profile::KeptPage> written;
  store.onWritten = [&](const profile::KeptPage& page) { harness.loop.post([&written, page] { written.push_back(page); }); };
  harness.services.session = &store;
  VelmoraApp app(harness.app, harness.services);
  app.velmora->setVisible(true);
  auto& scripted = static_cast<html::ScriptedHtmlView&>(*app.velmora->WebBrowser1);
  scripted.deliverAutomatically = false;

  app.velmora->Text1.setText("a.test");
  app.velmora->Command1.userPushed();
  scripted.finishPending();
  while (written.empty()) harness.loop.waitForPosted();
  // The first write is the commit's, while the page still loads.
  EXPECT_EQ(written.front(), (profile::KeptPage{.state = "0\nhttp://a.test\n", .address = "http://a.test", .loading = true}));

  harness.loop.advance(1000);
  app.velmora->Text1.setText("b.test");
  app.velmora->Command1.userPushed();
  scripted.finishPending();
  // Committed and completed within a second of the last write: written once, as completed.
  harness.loop.advance(1000);
  while (written.size() < 3) harness.loop.waitForPosted();
  EXPECT_EQ(written.size(), 3u);
  EXPECT_EQ(written.back(),
            (profile::KeptPage{.state = "1\nhttp://a.test\nhttp://b.test\n", .address = "http://b.test", .loading = false}));
}

}  // namespace
}  // namespace velmora::app
