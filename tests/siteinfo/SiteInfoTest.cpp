// The site information window: what it shows at load, after Refresh and after the main window's
// info button. Real: forms runtime, main window, site information window. Faked: the HTML view
// (scripted), so the title, location and the view's visibility can be set directly.

#include <algorithm>

#include "mainwindow/MainWindowFixture.h"
#include "platform/html/Addresses.h"
#include "platform/html/LoginKeeper.h"
#include "platform/profile/NeverSaveSites.h"
#include "support/ScratchFolder.h"

namespace velmora::siteinfo {
namespace {

// The texts the window shows in place of a missing title, address and location, as the cases below
// expect them.
constexpr const char* kNoSite = "<+- no site loaded or receiving error -+>";
constexpr const char* kNoUrl = "<+- there is no URL specified -+>";
constexpr const char* kNoLocation = "<+- failed to retrieve location URL -+>";

class SiteInfo : public testing::MainWindowFixture {
 protected:
  // Gives the scripted view a title for the resolved address, types the address into the main
  // window, presses Enter, then advances the manual loop by 100 so that what the load scheduled on
  // it has run before the test looks.
  void load(const std::string& typed, const std::string& title) {
    view().titles[html::resolveAddress(typed)] = title;
    main().Text1.userEdited(typed);
    main().keyPressed(forms::Key::Enter);
    h.loop.advance(100);
  }
  info& window() { return *windows.siteInfo; }
  // Text1 holds the title, Text2 the address as typed and Text3 the location, in the order the
  // cases give them.
  void expectBoxes(const std::string& t1, const std::string& t2, const std::string& t3) {
    EXPECT_EQ(window().Text1.Text(), t1);
    EXPECT_EQ(window().Text2.Text(), t2);
    EXPECT_EQ(window().Text3.Text(), t3);
  }
};

TEST_F(SiteInfo, ShowsTheMarkersOrTheValuesAtLoadAndAfterRefresh) {
  // Each case gives the three boxes right after Show and again after Refresh (Command2).
  struct Case {
    const char* what;
    std::function<void()> setUp;
    const char *atLoad1, *atLoad2, *atLoad3;
    const char *afterRefresh1, *afterRefresh2, *afterRefresh3;
  };
  // An empty title still shows kNoSite although address and location are known. A cleared address
  // box shows kNoUrl while the location stays. The initial marker text with "x" appended counts as
  // an address, but no location follows.
  const Case cases[] = {
      {"nothing loaded", [] {}, kNoSite, kNoUrl, kNoLocation, kNoSite, kNoUrl, kNoLocation},
      {"a page", [this] { load("a.test", "A"); }, "A", "a.test", "http://a.test", "A", "a.test",
       "http://a.test"},
      {"empty title", [this] { load("e.test", ""); }, kNoSite, "e.test", "http://e.test", kNoSite,
       "e.test", "http://e.test"},
      {"address box cleared after loading",
       [this] {
         load("c.test", "C");
         main().Text1.userEdited("");
       },
       "C", kNoUrl, "http://c.test", "C", kNoUrl, "http://c.test"},
      {"initial text with something added counts as an address",
       [this] { main().Text1.userEdited("<+-TargetURL-+>x"); }, kNoSite, "<+-TargetURL-+>x",
       kNoLocation, kNoSite, "<+-TargetURL-+>x", kNoLocation},
      {"view hidden while it holds a location",
       [this] {
         load("h.test", "H");
         // Hiding the view only blanks the location at load: after Refresh the case expects the
         // location again.
         main().WebBrowser1->setVisible(false);
       },
       "H", "h.test", kNoLocation, "H", "h.test", "http://h.test"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // All cases share one fixture, so each case's setUp runs on what the previous case left, after
    // the unloads below.
    c.setUp();
    window().Show();
    expectBoxes(c.atLoad1, c.atLoad2, c.atLoad3);
    window().Command2.userPushed();
    expectBoxes(c.afterRefresh1, c.afterRefresh2, c.afterRefresh3);
    window().closeBoxClicked();  // unloads: the next case loads it afresh
    EXPECT_FALSE(windows.siteInfo.exists());
    // Unloading the main window too keeps one case's address and page from carrying into the next,
    // which is why "nothing loaded" and the marker case see no earlier title.
    windows.velmora.unload();
  }
}

// Command1 only hides the window, which still exists. The info button (Picture1) shows it again
// and renews only the title, while address and location wait for Refresh.
TEST_F(SiteInfo, CloseOnlyHidesAndTheInfoButtonThenRenewsOnlyTheTitleBox) {
  load("one.test", "One");
  testing::clickOn(main().Picture1);
  expectBoxes("One", "one.test", "http://one.test");
  window().Command1.userPushed();
  EXPECT_FALSE(window().Visible());
  EXPECT_TRUE(windows.siteInfo.exists());

  load("two.test", "Two");
  expectBoxes("One", "one.test", "http://one.test");  // nothing follows by itself
  testing::clickOn(main().Picture1);
  EXPECT_TRUE(window().Visible());
  // The title follows the new page while address and location still show one.test.
  expectBoxes("Two", "one.test", "http://one.test");
  window().Command2.userPushed();
  expectBoxes("Two", "two.test", "http://two.test");
}

TEST_F(SiteInfo, ALineBelowTheWindowsOwnControlsSaysWhetherThePageCameEncrypted) {
  window().Show();
  EXPECT_EQ(window().connectionLine.Caption(), "");  // no page yet
  // Layout in twips: Command2 keeps its designed top of 3360, the new line starts at 3870 or
  // lower, and the window is tall enough to hold it.
  EXPECT_EQ(window().Command2.Top(), 3360);
  EXPECT_GE(window().connectionLine.Top(), 3870);
  EXPECT_GE(window().ScaleHeight(), window().connectionLine.Top() + window().connectionLine.Height());

  load("https://secure.test/", "Sicher");
  EXPECT_EQ(window().connectionLine.Caption(), "");  // nothing follows by itself
  window().Command2.userPushed();
  EXPECT_EQ(window().connectionLine.Caption(), kEncryptedLine);
  load("plain.test", "Klar");
  window().Command2.userPushed();
  EXPECT_EQ(window().connectionLine.Caption(), kNotEncryptedLine);
}

TEST_F(SiteInfo, TheBlockingRowCountsThePagesBlockedRequestsAndItsSwitchActsOnTheSiteShown) {
  window().Show();
  // No page: nothing to count and no site to switch, below every other row.
  EXPECT_EQ(window().blockingLine.Caption(), "");
  EXPECT_FALSE(window().blockingSwitch.Visible());
  // The blocking row sits at least two 300-twip rows below the connection line.
  EXPECT_GE(window().blockingLine.Top(), window().connectionLine.Top() + 2 * 300);
  EXPECT_GE(window().ScaleHeight(), window().blockingSwitch.Top() + window().blockingSwitch.Height());
  // Every designed control ends by 3870, so the added rows below overlap none of them.
  for (forms::Control* c : std::initializer_list<forms::Control*>{&window().Command1, &window().Command2, &window().Text3})
    EXPECT_LT(c->Top() + c->Height(), 3870 + 1) << c->name();

  load("ads.test", "Werbung");
  view().blockedRequests = 3;
  EXPECT_EQ(window().blockingLine.Caption(), "");  // nothing follows by itself
  window().Command2.userPushed();
  EXPECT_EQ(window().blockingLine.Caption(), std::string(kBlockedLine) + "3");
  EXPECT_EQ(window().blockingSwitch.Caption(), kAllowSiteCaption);

  // The switch turns blocking off on the view and rewrites the line and its own caption at once,
  // with no Refresh. A second push reverses both.
  window().blockingSwitch.userPushed();
  EXPECT_FALSE(view().BlockingOn());
  EXPECT_EQ(window().blockingLine.Caption(), kBlockingOffLine);
  EXPECT_EQ(window().blockingSwitch.Caption(), kBlockSiteCaption);
  window().blockingSwitch.userPushed();
  EXPECT_TRUE(view().BlockingOn());
  EXPECT_EQ(window().blockingLine.Caption(), std::string(kBlockedLine) + "3");

  // A private run counts nothing, and says so.
  view().blockedRequests.reset();
  window().Command2.userPushed();
  EXPECT_EQ(window().blockingLine.Caption(), kNotCountedLine);
  // The switch stays visible even though no count is known.
  EXPECT_TRUE(window().blockingSwitch.Visible());

  // Without filter lists there is nothing to switch, and the line says why.
  view().blockingAvailable = false;
  window().Command2.userPushed();
  EXPECT_EQ(window().blockingLine.Caption(), kNoFilterListsLine);
  // Without filter lists the switch is hidden.
  EXPECT_FALSE(window().blockingSwitch.Visible());
}

// The logins kept for sites, in memory.
class KeptLogins : public secrets::FormPasswords {
 public:
  void find(const std::string& origin, Found done) override {
    std::vector<secrets::FormLogin> found;
    std::copy_if(logins.begin(), logins.end(), std::back_inserter(found),
                 [&](const secrets::FormLogin& l) { return l.origin == origin; });
    done(std::move(found), {});
  }
  void store(const secrets::FormLogin& login, std::function<void(bool)> done) override {
    logins.push_back(login);
    done(true);
  }
  void forget(const std::string& origin, const std::string& user, std::function<void(bool)> done) override {
    std::erase_if(logins, [&](const secrets::FormLogin& l) {
      // An empty user removes every login of the origin. Otherwise only that user's login is
      // removed.
      return l.origin == origin && (user.empty() || l.user == user);
    });
    done(true);
  }
  std::vector<secrets::FormLogin> logins;
};

TEST_F(SiteInfo, ARowBelowTheConnectionLineCountsTheSitesLoginsAndForgetsThemAfterAQuestion) {
  window().Show();
  // No page, and a run that keeps no logins: nothing to count.
  EXPECT_EQ(window().loginsLine.Caption(), "");
  EXPECT_FALSE(window().forgetLogins.Visible());
  load("https://konto.test/anmelden", "Konto");
  window().Command2.userPushed();
  // While h.services.logins is unset, even a loaded page leaves the line empty and the forget
  // button hidden.
  EXPECT_EQ(window().loginsLine.Caption(), "");

  testing::ScratchFolder profile;
  KeptLogins kept;
  // Two of the three logins share the page's origin, so the count is 2. carl's port 8443 makes his
  // a different origin.
  kept.logins = {{"https://konto.test", "https://konto.test", "anna", "u", "p", "1", 1},
                 {"https://konto.test", "https://konto.test", "bert", "u", "p", "2", 2},
                 {"https://konto.test:8443", "https://konto.test:8443", "carl", "u", "p", "3", 3}};
  profile::NeverSaveSites never(h.loop, profile.path().string());
  html::LoginKeeper keeper(kept, never);
  // The keeper and kept are locals of this test, while services belong to the fixture, so the
  // pointer is cleared again at the end.
  h.services.logins = &keeper;
  window().Command2.userPushed();
  EXPECT_EQ(window().loginsLine.Caption(), "Gespeicherte Anmeldungen: 2");
  ASSERT_TRUE(window().forgetLogins.Visible());
  // In the row below the line on the connection, inside the window; the design's controls stay.
  EXPECT_GE(window().loginsLine.Top(), window().connectionLine.Top() + window().connectionLine.Height());
  EXPECT_GE(window().forgetLogins.Top(), window().connectionLine.Top() + window().connectionLine.Height());
  EXPECT_GE(window().ScaleHeight(), window().forgetLogins.Top() + window().forgetLogins.Height());
  EXPECT_EQ(window().Command2.Top(), 3360);
  EXPECT_EQ(window().Command1.Left(), 3960);
  EXPECT_EQ(window().Label1.Height(), 3015);

  // "Nein", the default, forgets nothing.
  window().forgetLogins.userPushed();
  ASSERT_EQ(h.questions.size(), 1u);
  EXPECT_EQ(h.questions[0], "Alle gespeicherten Anmeldungen für konto.test vergessen?");
  EXPECT_EQ(kept.logins.size(), 3u);
  EXPECT_EQ(window().loginsLine.Caption(), "Gespeicherte Anmeldungen: 2");

  h.answerYes = true;
  window().forgetLogins.userPushed();
  // After "Ja" the line shows 0 and the button hides at once, without Refresh.
  EXPECT_EQ(window().loginsLine.Caption(), "Gespeicherte Anmeldungen: 0");
  EXPECT_FALSE(window().forgetLogins.Visible());
  // Another port is another site, whose logins stay.
  ASSERT_EQ(kept.logins.size(), 1u);
  EXPECT_EQ(kept.logins[0].user, "carl");
  // Cleared before keeper and kept go out of scope, so the fixture's services hold no pointer to
  // them.
  h.services.logins = nullptr;
}

TEST_F(SiteInfo, RefreshTestsTheInitialAddressLastAndTheCloseButtonHasTheFocus) {
  window().Show();
  EXPECT_EQ(window().ActiveControl(), &window().Command1);
  EXPECT_EQ(window().Caption(), "Site information");
  // The initial text alone counts as no address, unlike the same text with something added in the
  // table above.
  main().Text1.setText("<+-TargetURL-+>");
  window().Command2.userPushed();
  EXPECT_EQ(window().Text2.Text(), kNoUrl);
}

}  // namespace
}  // namespace velmora::siteinfo
