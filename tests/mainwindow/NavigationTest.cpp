// Navigation, history counts and page events of the main window, driven through the address box,
// the Enter key and the picture buttons. Real: forms runtime, window code. Faked: the HTML view
// (scripted: it keeps a history and reports its events from the loop).

#include "mainwindow/MainWindowFixture.h"
#include "platform/html/Addresses.h"

namespace velmora::mainwindow {
namespace {

using testing::clickOn;

class Navigation : public testing::MainWindowFixture {
 protected:
  void go(const std::string& address) {
    main().Text1.userEdited(address);
    main().focusMoved(&main().Text1);
    main().keyPressed(forms::Key::Enter);
  }
  // Lets the view's events arrive, then one tick of the history timer.
  void settle() { h.loop.advance(100); }
  void expectCounts(int back, int forward, int load) {
    EXPECT_EQ(main().backCount, back);
    EXPECT_EQ(main().forwardCount, forward);
    EXPECT_EQ(main().loadCount, load);
  }
  void expectEnabled(bool back, bool forward, bool refresh) {
    EXPECT_EQ(main().zurueck.Enabled(), back);
    EXPECT_EQ(main().vor.Enabled(), forward);
    EXPECT_EQ(main().aktual.Enabled(), refresh);
  }
};

TEST_F(Navigation, TheWorkedSequenceThroughEnterAndTheButtons) {
  struct Row {
    const char* after;
    std::function<void()> action;
    int back, forward, load;
    bool backOn, forwardOn, refreshOn;
    const char* location;
  };
  const Row rows[] = {
      {"window loaded", [] {}, 0, 0, 0, false, false, false, ""},
      {"first page", [&] { go("one.test"); }, 1, 0, 1, false, false, true, "http://one.test"},
      {"a second page", [&] { go("two.test"); }, 2, 0, 2, true, false, true, "http://two.test"},
      {"Back", [&] { clickOn(main().zurueck); }, 1, 1, 3, false, true, true, "http://one.test"},
      {"Forward", [&] { clickOn(main().vor); }, 3, 0, 4, true, false, true, "http://two.test"},
      {"Back", [&] { clickOn(main().zurueck); }, 2, 1, 5, true, true, true, "http://one.test"},
  };
  main();
  for (const auto& r : rows) {
    SCOPED_TRACE(r.after);
    r.action();
    settle();
    expectCounts(r.back, r.forward, r.load);
    expectEnabled(r.backOn, r.forwardOn, r.refreshOn);
    EXPECT_EQ(view().LocationURL(), r.location);
  }
  EXPECT_TRUE(main().WebBrowser1->Visible());
  EXPECT_EQ(view().calls, (std::vector<std::string>{"Navigate one.test", "Navigate two.test", "GoBack", "GoForward", "GoBack"}));
}

TEST_F(Navigation, AfterLoadNothingIsShownAndBackForwardRefreshIgnoreTheMouse) {
  auto& w = main();
  for (forms::PictureBox* b : {&w.zurueck, &w.vor, &w.aktual}) {
    testing::pressOn(*b);
    EXPECT_TRUE(b->Visible()) << b->name();
    testing::releaseOn(*b);
  }
  EXPECT_TRUE(view().calls.empty());
  EXPECT_FALSE(w.WebBrowser1->Visible());
  EXPECT_FALSE(w.Picture4.Visible());
}

TEST_F(Navigation, APageReportedInSeveralFramesCountsEachFrameAndRefreshStaysDisabled) {
  main();
  view().framesPerPage = 2;
  go("frames.test");
  settle();
  expectCounts(2, 0, 2);
  expectEnabled(true, false, false);  // loadCount went 0 -> 2 between ticks: never exactly 1
  go("next.test");
  settle();
  expectEnabled(true, false, false);
}

TEST_F(Navigation, ForwardWithoutAForwardEntryFailsAtTheViewAndTheCountsStay) {
  main();
  go("one.test");
  settle();
  go("two.test");
  settle();
  clickOn(main().zurueck);
  settle();
  go("three.test");  // drops the forward entry in the view; the counts don't know
  settle();
  expectCounts(2, 1, 4);
  expectEnabled(true, true, true);
  clickOn(main().vor);
  settle();
  expectCounts(2, 1, 4);
  EXPECT_EQ(view().calls.back(), "GoForward");
  EXPECT_EQ(view().LocationURL(), "http://three.test");
  EXPECT_TRUE(main().vor.Visible());  // images restored although the command failed
  EXPECT_FALSE(main().Picture5.Visible());
}

TEST_F(Navigation, ACountAtTheTopOfItsRangeEndsTheEventBeforeEitherCountChanges) {
  auto& w = main();
  w.loadCount = 32767;
  w.backCount = 5;
  go("one.test");
  settle();
  expectCounts(5, 0, 32767);
  // The second of the pair fails after the first was stored.
  w.loadCount = 10;
  w.backCount = 32767;
  go("two.test");
  settle();
  expectCounts(32767, 0, 11);
  // Back: the first update fails, nothing changes.
  w.backCount = -32767;
  clickOn(w.zurueck);
  expectCounts(-32767, 0, 11);
}

TEST_F(Navigation, TheCancelledPageHidesTheViewByAddressOrByTitleAndTheCountsRiseAllTheSame) {
  struct Case {
    const char* typed;
    const char* title;
    bool hidden;
  };
  const Case cases[] = {
      {"res://C:\\WINDOWS\\SYSTEM\\SHDOCLC.DLL/navcancl.htm", "x", true},
      {"res://C:\\WINDOWS\\SYSTEM\\SHDOCLC.DLL/navcancl.htm#*", "x", true},
      {"res://C:\\WINDOWS\\SYSTEM\\SHDOCLC.DLL/navcancl.htm#x", "x", false},
      {"res://c:\\windows\\system\\shdoclc.dll/navcancl.htm", "x", false},
      {"velmora://navcancl/", "x", true},
      {"plain.test", "Keine Seite zum Anzeigen", true},
      {"plain.test", "keine Seite zum Anzeigen", false},
      {"unreachable.test", nullptr, true},  // the view's own cancelled page
  };
  int loads = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    main();
    if (c.title)
      view().titles[html::resolveAddress(c.typed)] = c.title;
    else
      view().unreachable.insert(html::resolveAddress(c.typed));
    go(c.typed);
    EXPECT_TRUE(main().WebBrowser1->Visible());
    settle();
    EXPECT_EQ(main().WebBrowser1->Visible(), !c.hidden);
    EXPECT_EQ(main().loadCount, ++loads);
    view().titles.clear();
  }
}

TEST_F(Navigation, OnlySearchWritesTheAddressBox) {
  auto& w = main();
  go("typed.test");
  settle();
  w.Text1.userEdited("still typing");
  for (forms::PictureBox* b : {&w.startseite, &w.stopb, &w.aktual, &w.zurueck}) clickOn(*b);
  settle();
  EXPECT_EQ(w.Text1.Text(), "still typing");
  clickOn(w.Picture2);
  EXPECT_EQ(w.Text1.Text(), kSearchSite);
  EXPECT_EQ(view().calls.back(), std::string("Navigate ") + kSearchSite);
  EXPECT_TRUE(w.WebBrowser1->Visible());
}

TEST_F(Navigation, TheCaptionFollowsEachDocumentAndAnEmptyTitleLeavesThePrefix) {
  auto& w = main();
  view().titles["http://titled.test"] = "Hello";
  view().titles["http://untitled.test"] = "";
  go("titled.test");
  settle();
  EXPECT_EQ(w.Caption(), "Velmora  -  Hello");
  go("untitled.test");
  settle();
  EXPECT_EQ(w.Caption(), "Velmora  -  ");
}

TEST_F(Navigation, EnterWithTheInitialTextNavigatesToThatVeryText) {
  main().keyPressed(forms::Key::Enter);
  EXPECT_EQ(view().calls, std::vector<std::string>{"Navigate <+-TargetURL-+>"});
  EXPECT_TRUE(main().WebBrowser1->Visible());
}

TEST_F(Navigation, ANavigateThatTheViewRejectsDoesNotShowTheView) {
  go("");
  EXPECT_EQ(view().calls, std::vector<std::string>{"Navigate "});
  EXPECT_FALSE(main().WebBrowser1->Visible());
  EXPECT_FALSE(main().timTimer.running());
}

TEST_F(Navigation, TheBusyIndicatorShowsLoadingUntilTheViewIsDoneAndStopClickSetsTheTitle) {
  auto& w = main();
  view().deliverAutomatically = false;
  view().titles["http://slow.test"] = "Slow";
  go("slow.test");
  h.loop.advance(10);  // the 5 ms timer runs at the 10 ms minimum
  EXPECT_EQ(w.Caption(), "Loading Site...");
  view().finishPending();
  h.loop.advance(10);  // the 5 ms timer runs at the 10 ms minimum
  EXPECT_EQ(w.Caption(), "Velmora  -  Slow");
  EXPECT_FALSE(w.timTimer.running());

  // The stop button's click sets the caption from the current title even when nothing loads.
  w.setCaption("something else");
  clickOn(w.stopb);
  EXPECT_EQ(w.Caption(), "Velmora  -  Slow");
  EXPECT_EQ(view().calls.back(), "Stop");
}

TEST_F(Navigation, HomeAndTheForwardAndRefreshClicksShowAHiddenView) {
  auto& w = main();
  clickOn(w.startseite);
  settle();
  EXPECT_TRUE(w.WebBrowser1->Visible());
  EXPECT_EQ(view().LocationURL(), html::kHomePageUri);
  w.WebBrowser1->setVisible(false);
  clickOn(w.aktual);  // enabled by the first page
  EXPECT_TRUE(w.WebBrowser1->Visible());
  // A right-button release refreshes but does not click: the view stays hidden.
  w.WebBrowser1->setVisible(false);
  clickOn(w.aktual, forms::MouseButton::Right);
  EXPECT_FALSE(w.WebBrowser1->Visible());
  EXPECT_EQ(view().calls, (std::vector<std::string>{"GoHome", "Refresh", "Refresh"}));
}

}  // namespace
}  // namespace velmora::mainwindow
