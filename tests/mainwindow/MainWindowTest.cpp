// The main window's controls, load step, close sequence and layout pass. Real: forms runtime and
// window code. Faked: the HTML view (scripted), the sound player (recording), End (recorded).

#include "mainwindow/MainWindowFixture.h"

namespace velmora::mainwindow {
namespace {

using forms::Twips;
using testing::MainWindowFixture;

// One row of a control's expected design state. A value of -1 in left, width or height skips that
// check: those are the values the layout pass sets from the window's size, as the Layout tests
// below show for the right-hand buttons, the logo, the view and the address box.
struct Design {
  const char* name;
  Twips left, top, width, height;
  bool visible, enabled;
  const char* tooltip;
  const char* picture;
};

// A linear search over the form's controls. The first control with the name wins, and nullptr
// comes back when none has it, which the ASSERT_NE in the design loop turns into a failure for
// that row.
forms::Control* find(forms::Form& f, const std::string& name) {
  for (auto* c : f.controls())
    if (c->name() == name) return c;
  return nullptr;
}

class MainWindowLoad : public MainWindowFixture {};

TEST_F(MainWindowLoad, EveryControlStartsAtItsDesignState) {
  auto& w = main();
  // 38 controls less the four timers, and the find box's three, hidden until it opens.
  EXPECT_EQ(w.controls().size(), 37u);
  for (const forms::Control* c : {static_cast<forms::Control*>(&w.findBox.findLabel),
                                  static_cast<forms::Control*>(&w.findBox.findText),
                                  static_cast<forms::Control*>(&w.findBox.findResult)})
    EXPECT_FALSE(c->Visible()) << c->name();
  // Controls that the layout pass leaves alone keep their design places.
  const Design designs[] = {
      {"WebBrowser1", 0, 990, -1, -1, false, true, "", ""},
      {"Text1", 150, 615, -1, 315, true, true, "", ""},
      {"Command1", -500, 165, 75, 195, true, true, "", ""},
      {"zurueck", 150, 120, 375, 375, true, false, "zurück", "button-back"},
      {"vor", 600, 120, 375, 375, true, false, "vor", "button-forward"},
      {"stopb", 1200, 120, 375, 375, true, true, "stop", "button-stop"},
      {"aktual", 1800, 120, 375, 375, true, false, "aktualisieren", "button-refresh"},
      {"startseite", 2280, 120, 375, 375, true, true, "Startseite", "button-home"},
      {"Picture2", 2760, 120, 375, 375, true, true, "suchen", "button-search"},
      {"Picture1", 3240, 120, 375, 375, true, true, "Info", "button-info"},
      {"mail", 4320, 120, 375, 375, true, true, "", "button-mail"},
      {"skins", -1, 600, 375, 375, true, true, "", "button-skins"},
      {"Picture13", -1, 600, 630, 390, true, true, "", "button-close"},
      {"Picture4", 135, 135, 375, 375, false, true, "", "button-back-pressed"},
      {"Picture5", 615, 135, 375, 375, false, true, "", "button-forward-pressed"},
      {"Picture6", 1215, 135, 375, 375, false, true, "", "button-stop-pressed"},
      {"Picture7", 1815, 135, 375, 375, false, true, "", "button-refresh-pressed"},
      {"Picture8", 2295, 135, 375, 375, false, true, "", "button-home-pressed"},
      {"Picture9", 2775, 135, 375, 375, false, true, "", "button-search-pressed"},
      {"Picture10", 3255, 135, 375, 375, false, true, "", "button-info-pressed"},
      {"Picture11", 4335, 135, 375, 375, false, true, "", "button-mail-pressed"},
      {"Picture12", -1, 615, 375, 375, false, true, "", "button-skins-pressed"},
      {"Picture14", -1, 615, 630, 390, false, true, "", "button-close-pressed"},
      {"Text2", 4935, 120, 1530, 210, true, true, "", ""},
      {"Text3", 4935, 315, 1530, 200, true, true, "", ""},
      {"Text4", 6465, 120, 1530, 210, true, true, "", ""},
      {"Text5", 6465, 315, 1530, 200, true, true, "", ""},
      {"Command2", 7995, 120, 150, 412, true, true, "", ""},
      {"Picture3", -1, 120, 1560, 360, true, true, "", "logo"},
      {"BG1", 0, 0, 15360, 11520, true, true, "", "bg1"},
      {"BG2", 0, 0, 15360, 11520, false, true, "", "bg2"},
      {"BG3", 0, 0, 15360, 11520, false, true, "", "bg3"},
      {"BG4", 0, 0, 15360, 11520, false, true, "", "bg4"},
      {"BG5", 0, 0, 15360, 11520, false, true, "", "bg5"},
  };
  // SCOPED_TRACE names the row, so a failed check says which control it came from.
  for (const auto& d : designs) {
    SCOPED_TRACE(d.name);
    forms::Control* c = find(w, d.name);
    ASSERT_NE(c, nullptr);
    if (d.left != -1) {
      EXPECT_EQ(c->Left(), d.left);
    }
    EXPECT_EQ(c->Top(), d.top);
    if (d.width != -1) {
      EXPECT_EQ(c->Width(), d.width);
    }
    if (d.height != -1) {
      EXPECT_EQ(c->Height(), d.height);
    }
    EXPECT_EQ(c->Visible(), d.visible);
    EXPECT_EQ(c->Enabled(), d.enabled);
    EXPECT_EQ(c->ToolTipText(), d.tooltip);
    // The picture is compared only for picture boxes. For any other control, the row's empty
    // picture string is never read.
    if (auto* p = dynamic_cast<forms::PictureBox*>(c)) {
      EXPECT_EQ(p->Picture(), d.picture);
    }
  }
  // The backgrounds lie below everything; Command2 sits on BG1.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(w.controls()[static_cast<std::size_t>(i)]->name(), "BG" + std::to_string(i + 1));
  EXPECT_EQ(w.Command2.container(), &w.BG1);

  EXPECT_EQ(w.Caption(), "Velmora");
  EXPECT_EQ(w.Text1.Text(), "<+-TargetURL-+>");
  EXPECT_TRUE(w.Command1.isDefault());
  EXPECT_EQ(w.Command1.Caption(), "go");
  EXPECT_EQ(w.Text5.Text(), "");
  EXPECT_EQ(w.Text4.Font().name, "Terminal");
  EXPECT_EQ(w.Text4.ForeColor(), 0x0000FF00u);
  EXPECT_EQ(w.Text1.Font().name, "Comic Sans MS");
  EXPECT_EQ(w.Text1.ForeColor(), 0x00C0C0C0u);
  EXPECT_EQ(w.Picture3.BorderStyle(), forms::BorderStyle::FixedSingle);
  // Nothing has navigated the view at load: it has no location and its script has recorded no
  // calls.
  EXPECT_TRUE(view().LocationURL().empty());
  EXPECT_TRUE(view().calls.empty());
}

TEST_F(MainWindowLoad, TimersOneAndThreeTickEveryHundredMillisecondsTheOthersStand) {
  auto& w = main();
  EXPECT_TRUE(w.Timer1.running());
  EXPECT_EQ(w.Timer1.Interval(), 100);
  EXPECT_TRUE(w.Timer3.running());
  EXPECT_EQ(w.Timer3.Interval(), 100);
  // Timer2 stays off until a release on the close button starts it (see CloseSequence).
  EXPECT_FALSE(w.Timer2.running());
  EXPECT_FALSE(w.timTimer.running());
}

// The screen is 1023x767 pixels at 15 twips a pixel. The left is (15345 - 10185) / 2 = 2580, and
// the top is (11505 - 8460) / 2 = 1522.5. The half twip would be lost if the division were done in
// integers, which is why floats are compared.
TEST_F(MainWindowLoad, IsCentredOnTheScreenWithHalfTwipsKept) {
  h.app.setScreenSizePixels(1023, 767);
  auto& w = main();
  EXPECT_FLOAT_EQ(w.Left(), (1023 * 15 - 10185) / 2.0f);
  EXPECT_FLOAT_EQ(w.Top(), (767 * 15 - 8460) / 2.0f);
}

TEST_F(MainWindowLoad, IsNotCreatedBeforeTheSplashHandsOver) {
  windows.start();
  h.loop.advance(499);  // the splash's 1 ms timer runs at the 10 ms minimum: 50 ticks take 500 ms
  EXPECT_FALSE(windows.velmora.exists());
  // The 500th millisecond fires the splash's 50th tick, which creates and shows the main window
  // and hides the splash.
  h.loop.advance(1);
  ASSERT_TRUE(windows.velmora.exists());
  EXPECT_TRUE(windows.velmora->Visible());
  EXPECT_FALSE(windows.startlogo->Visible());
}

// --- close sequence ---

class CloseSequence : public MainWindowFixture {
 protected:
  // The closing sound plays through the splash window's player, not the main window's. The cast
  // holds because the fixture's services make recording players.
  sound::RecordingSoundPlayer& splashSound() {
    return static_cast<sound::RecordingSoundPlayer&>(*windows.startlogo->mp1);
  }
};

TEST_F(CloseSequence, PressSwapsTheImagesReleaseOffTheButtonPlaysTheSoundAndEndsOnTheFifteenthTick) {
  auto& w = main();
  // The right button also works: the press alone swaps the close image for its pressed image.
  testing::pressOn(w.Picture13, forms::MouseButton::Right);
  EXPECT_FALSE(w.Picture13.Visible());
  EXPECT_TRUE(w.Picture14.Visible());
  // The release needs no position over the button. It restores the images, starts "end.wav" once
  // and starts Timer2.
  testing::releaseAt(w, -3000, 20000, forms::MouseButton::Right);  // far outside the window
  EXPECT_TRUE(w.Picture13.Visible());
  EXPECT_FALSE(w.Picture14.Visible());
  EXPECT_EQ(splashSound().FileName(), "end.wav");
  EXPECT_TRUE(splashSound().AutoStart());
  EXPECT_EQ(splashSound().starts(), 1);
  EXPECT_TRUE(w.Timer2.running());

  h.loop.advance(149);  // the 1 ms timer runs at the 10 ms minimum: 15 ticks take 150 ms
  EXPECT_EQ(h.endCalls, 0);
  // Fourteen ticks have run by 149 ms. The fifteenth, at 150 ms, calls End exactly once.
  EXPECT_EQ(w.closeTicks, 14);
  h.loop.advance(1);
  EXPECT_EQ(h.endCalls, 1);
}

TEST_F(CloseSequence, ASecondReleasePlaysTheSoundAgainAndTheCountGoesOn) {
  auto& w = main();
  testing::clickOn(w.Picture13);
  // A second click after 100 ms plays the sound again but does not restart the count. End still
  // comes at 150 ms from the first release (100 + 49 + 1).
  h.loop.advance(100);
  testing::clickOn(w.Picture13);
  EXPECT_EQ(splashSound().starts(), 2);
  EXPECT_EQ(splashSound().events.back(), "start end.wav");
  h.loop.advance(49);
  EXPECT_EQ(h.endCalls, 0);
  h.loop.advance(1);
  EXPECT_EQ(h.endCalls, 1);
}

TEST_F(CloseSequence, TheWindowsGoOnTheFifteenthTickAndTheProcessExitsWhenTheClosingSoundHasPlayedOut) {
  auto& w = main();
  std::int64_t exitedAt = -1;
  // Records the loop time at which the process exits, so the exit can be timed against the
  // release.
  h.app.setExitHandler([&] { exitedAt = h.loop.nowMs(); });
  testing::clickOn(w.Picture13);
  const std::int64_t released = h.loop.nowMs();
  // At 900 ms, while "end.wav" still plays, the application has already ended and the window is
  // gone, but the process has not exited. Finishing the sound at that point must bring the exit.
  // If the sound had already stopped, the checks are skipped and the exit time below fails
  // instead.
  h.loop.startTimer(900, [&] {
    if (!splashSound().isPlaying()) return;
    EXPECT_TRUE(h.app.ended());
    EXPECT_FALSE(w.Visible()) << "the windows have gone while the sound plays on";
    EXPECT_EQ(exitedAt, -1);
    splashSound().finish();  // "end.wav" has played out
  });
  h.loop.advance(3000);
  // The exit waits for the sound (900 ms), not for the fifteenth tick (150 ms).
  EXPECT_EQ(exitedAt - released, 900);
}

TEST_F(CloseSequence, TheTitleBarCloseEndsTheApplication) {
  // The title bar's close box calls End at once, with no sound, images or timer ticks.
  main().closeBoxClicked();
  EXPECT_EQ(h.endCalls, 1);
}

// --- layout ---

class Layout : public MainWindowFixture {};

// One resize: the outer size and window state passed to resizeTo, then the lefts, the view's width
// and height, and the address box width that the layout pass must produce.
struct LayoutRow {
  const char* what;
  Twips w, h;
  forms::WindowState state;
  Twips skins, picture12, picture13, picture14, viewWidth, viewHeight, text1Width, logo;
};

// Worked from the 12000x9000 row: skins 12000 - 1285 = 10715, Picture12 30 to its right, Picture13
// 12000 - 850 = 11150, view 12000 - 100 by 9000 - 1570, address box 12000 - 1500 = 10500, logo
// 12000 - 1700 = 10300. When a result would be negative (1500 - 1570, 1400 - 1500, 90 - 100), the
// old value is kept. That is why each row's kept values come from the row before it and the order
// must not change.
TEST_F(Layout, PlacesTheRightHandControlsAndStretchesTheViewAndAddressBox) {
  const LayoutRow rows[] = {
      // The worked example.
      {"12000x9000", 12000, 9000, forms::WindowState::Normal, 10715, 10745, 11150, 11155, 11900, 7430, 10500, 10300},
      // Minimised: the view's height is left as it was.
      {"minimised", 3000, 500, forms::WindowState::Minimized, 1715, 1745, 2150, 2155, 2900, 7430, 1500, 1300},
      // Restored: the height follows again.
      {"restored", 11000, 8000, forms::WindowState::Normal, 9715, 9745, 10150, 10155, 10900, 6430, 9500, 9300},
      // Too low for the view: its height is kept.
      {"too low", 11000, 1500, forms::WindowState::Normal, 9715, 9745, 10150, 10155, 10900, 6430, 9500, 9300},
      // Too narrow for the address box; the logo goes to a negative left edge.
      {"too narrow", 1400, 8000, forms::WindowState::Normal, 115, 145, 550, 555, 1300, 6430, 9500, -300},
      // Narrower than the view's offset: its width is kept; the controls go left of the window.
      {"very narrow", 90, 8000, forms::WindowState::Normal, -1195, -1165, -760, -755, 1300, 6430, 9500, -1610},
  };
  auto& w = main();
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    resizeTo(r.w, r.h, r.state);
    EXPECT_EQ(w.skins.Left(), r.skins);
    EXPECT_EQ(w.Picture12.Left(), r.picture12);
    EXPECT_EQ(w.Picture13.Left(), r.picture13);
    EXPECT_EQ(w.Picture14.Left(), r.picture14);
    EXPECT_EQ(w.WebBrowser1->Width(), r.viewWidth);
    EXPECT_EQ(w.WebBrowser1->Height(), r.viewHeight);
    EXPECT_EQ(w.Text1.Width(), r.text1Width);
    EXPECT_EQ(w.Picture3.Left(), r.logo);
    // Tops never move.
    EXPECT_EQ(w.skins.Top(), 600);
    EXPECT_EQ(w.WebBrowser1->Top(), 990);
  }
}

TEST_F(Layout, TheViewHeightTestReadsTheViewsOwnHeight) {
  auto& w = main();
  // 1650 - 1570 leaves an 80-twip view.
  resizeTo(10000, 1650);  // view becomes 80 twips high
  EXPECT_EQ(w.WebBrowser1->Height(), 80);
  resizeTo(10000, 9000);  // the view is no longer taller than 100: its height stays
  EXPECT_EQ(w.WebBrowser1->Height(), 80);
}

TEST_F(Layout, ThePressedImageOfARightHandButtonLiesOverItAfterAResize) {
  auto& w = main();
  resizeTo(14000, 9000);
  // Pressing skins shows its pressed image, which the resize moved along with it, 30 twips to its
  // right (12745 against 12715).
  testing::pressOn(w.skins);
  EXPECT_EQ(w.Picture12.Left() - w.skins.Left(), 30);
  EXPECT_TRUE(w.Picture12.Visible());
  // The skins button is released first, so that only the close button is held for the second
  // check.
  testing::releaseOn(w.skins);
  testing::pressOn(w.Picture13);
  // The pass keeps the close button's pressed image 5 twips right of it (850 against 845).
  EXPECT_EQ(w.Picture14.Left() - w.Picture13.Left(), 5);
}

}  // namespace
}  // namespace velmora::mainwindow
