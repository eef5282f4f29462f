// The main window's shortcuts through the forms runtime's key entry point, as the GTK peer delivers
// keys: picture buttons run their own press, release and click handlers, a disabled button's
// shortcut does nothing, and the other shortcuts focus the address box, stop and zoom. Real: forms
// runtime, window code, the shortcut table. Faked: the HTML view (scripted), the sound player
// (recording).

#include <memory>
#include <string>
#include <vector>

#include "mainwindow/MainWindowFixture.h"
#include "platform/forms/Timer.h"

namespace velmora::app {
namespace {

using forms::Key;
using forms::keyFor;
using forms::PictureBox;
using mainwindow::Velmora;
namespace shift = forms::shift;

// Writes down every change of a control's visibility, as a peer on screen would show it.
class VisibilityLog : public forms::ControlPeer {
 public:
  VisibilityLog(forms::Control& c, std::vector<std::string>& log) : control_(c), log_(log) {}
  void sync(forms::Property what) override {
    if (what == forms::Property::Visible) log_.push_back(control_.name() + (control_.Visible() ? " shown" : " hidden"));
  }

 private:
  forms::Control& control_;
  std::vector<std::string>& log_;
};

class ShortcutsTest : public testing::MainWindowFixture {
 protected:
  Velmora& w() { return main(); }
  bool press(Key key, int shiftState = shift::kNone) { return w().keyPressed(key, shiftState); }
  void focusOnPage() { w().focusMoved(w().WebBrowser1.get()); }
  void go(const std::string& address) {
    w().Text1.userEdited(address);
    w().focusMoved(&w().Text1);
    press(Key::Enter);
    h.loop.runPosted();
  }
};

TEST_F(ShortcutsTest, ButtonShortcutsRunTheButtonsOwnHandlersFromThePageAndFromTheAddressBox) {
  struct Case {
    const char* what;
    Key key;
    int shiftState;
    bool focusOnPage;
    PictureBox Velmora::*button;
    PictureBox Velmora::*pressed;
    const char* viewCall;
    int backChange, forwardChange;  // before the view reports the new page
  };
  const Case cases[] = {
      {"Alt+Left", Key::Left, shift::kAlt, true, &Velmora::zurueck, &Velmora::Picture4, "GoBack", -2, 1},
      {"Alt+Right", Key::Right, shift::kAlt, false, &Velmora::vor, &Velmora::Picture5, "GoForward", 1, -1},
      {"F5", Key::F5, shift::kNone, true, &Velmora::aktual, &Velmora::Picture7, "Refresh", 0, 0},
      {"Ctrl+R", keyFor('R'), shift::kCtrl, false, &Velmora::aktual, &Velmora::Picture7, "Refresh", 0, 0},
      {"Alt+Home", Key::Home, shift::kAlt, true, &Velmora::startseite, &Velmora::Picture8, "GoHome", 0, 0},
  };
  go("one.test");
  tick();  // exactly one load: refresh is enabled
  go("two.test");
  tick();  // back is enabled
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PictureBox& button = w().*c.button;
    PictureBox& pressed = w().*c.pressed;
    std::vector<std::string> shown;
    pressed.attachPeer(std::make_unique<VisibilityLog>(pressed, shown));
    if (c.focusOnPage)
      focusOnPage();
    else
      w().focusMoved(&w().Text1);
    w().WebBrowser1->setVisible(false);
    const int back = w().backCount, forward = w().forwardCount;
    const auto calls = view().calls.size();

    EXPECT_TRUE(press(c.key, c.shiftState));
    ASSERT_EQ(view().calls.size(), calls + 1);
    EXPECT_EQ(view().calls.back(), c.viewCall);
    EXPECT_EQ(shown, (std::vector<std::string>{pressed.name() + " shown", pressed.name() + " hidden"}));
    EXPECT_TRUE(button.Visible());
    EXPECT_EQ(w().backCount - back, c.backChange);
    EXPECT_EQ(w().forwardCount - forward, c.forwardChange);
    // Forward, refresh and home show the view (the first two through their clicks); back does not.
    EXPECT_EQ(w().WebBrowser1->Visible(), c.button != &Velmora::zurueck);
    pressed.detachPeer();
    h.loop.runPosted();
    tick();
  }
}

TEST_F(ShortcutsTest, ADisabledButtonsShortcutDoesNothingAndTheKeyDoesNotReachThePage) {
  focusOnPage();
  for (Key key : {Key::Left, Key::Right}) {
    EXPECT_TRUE(press(key, shift::kAlt));
  }
  EXPECT_TRUE(press(Key::F5));
  EXPECT_TRUE(view().calls.empty());
  EXPECT_EQ(w().backCount, 0);
  EXPECT_EQ(w().forwardCount, 0);
  EXPECT_TRUE(w().zurueck.Visible());
  EXPECT_FALSE(w().Picture4.Visible());
}

TEST_F(ShortcutsTest, CtrlLAltDAndF6PutTheFocusInTheAddressBoxWithItsTextSelected) {
  struct Case {
    const char* what;
    Key key;
    int shiftState;
  };
  const Case cases[] = {{"Ctrl+L", keyFor('L'), shift::kCtrl}, {"Alt+D", keyFor('D'), shift::kAlt}, {"F6", Key::F6, shift::kNone}};
  w().Text1.setText("zur\xc3\xbc" "ck.test");  // characters, not bytes
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    focusOnPage();
    w().Text1.setSelStart(2);
    EXPECT_TRUE(press(c.key, c.shiftState));
    EXPECT_EQ(w().ActiveControl(), &w().Text1);
    EXPECT_EQ(w().Text1.SelStart(), 0);
    EXPECT_EQ(w().Text1.SelLength(), 11);
  }
  EXPECT_FALSE(press(keyFor('L'), shift::kCtrl | shift::kShift));  // not a shortcut
  EXPECT_TRUE(view().calls.empty());
}

TEST_F(ShortcutsTest, EscInTheAddressBoxStopsALoadingPageAndIsThePagesOtherwise) {
  view().deliverAutomatically = false;
  go("slow.test");
  ASSERT_TRUE(w().WebBrowser1->Busy());
  focusOnPage();
  EXPECT_FALSE(press(Key::Escape));  // the page's own Esc
  w().focusMoved(&w().Text1);
  EXPECT_TRUE(press(Key::Escape));
  EXPECT_EQ(view().calls.back(), "Stop");
  EXPECT_FALSE(w().WebBrowser1->Busy());
  EXPECT_EQ(w().Caption(), "Velmora  -  ");  // the stop button's click set the caption
  const auto calls = view().calls.size();
  EXPECT_FALSE(press(Key::Escape));  // nothing is loading: Esc is left to the address box
  EXPECT_EQ(view().calls.size(), calls);
}

TEST_F(ShortcutsTest, CtrlPlusMinusAndZeroZoomThroughTheStepsAndStopAtEitherEnd) {
  struct Step {
    Key key;
    int shiftState;
    double zoom;
  };
  const Step steps[] = {
      {Key::Plus, shift::kCtrl, 1.1},          {Key::Plus, shift::kCtrl | shift::kShift, 1.25},
      {Key::Add, shift::kCtrl, 1.5},           {Key::Minus, shift::kCtrl, 1.25},
      {Key::Subtract, shift::kCtrl, 1.1},      {keyFor('0'), shift::kCtrl, 1.0},
      {Key::Minus, shift::kCtrl, 0.9},         {Key::NumPad0, shift::kCtrl, 1.0},
  };
  focusOnPage();
  for (const auto& s : steps) {
    EXPECT_TRUE(press(s.key, s.shiftState));
    EXPECT_DOUBLE_EQ(w().WebBrowser1->Zoom(), s.zoom) << static_cast<int>(s.key);
  }
  for (int i = 0; i < 30; ++i) press(Key::Plus, shift::kCtrl);
  EXPECT_DOUBLE_EQ(w().WebBrowser1->Zoom(), 5.0);
  for (int i = 0; i < 30; ++i) press(Key::Minus, shift::kCtrl);
  EXPECT_DOUBLE_EQ(w().WebBrowser1->Zoom(), 0.25);
  EXPECT_FALSE(press(Key::Minus));  // without Ctrl the key is the page's
}

TEST_F(ShortcutsTest, CtrlQEndsThroughTheCloseButtonsSequence) {
  focusOnPage();
  EXPECT_TRUE(press(keyFor('Q'), shift::kCtrl));
  EXPECT_TRUE(w().Picture13.Visible());
  EXPECT_FALSE(w().Picture14.Visible());
  EXPECT_EQ(h.soundPlayers.front()->events.back(), "start end.wav");
  EXPECT_EQ(h.endCalls, 0);
  h.loop.advance(15 * forms::Timer::kMinimumIntervalMs);  // the closing sound's 15 ticks
  EXPECT_EQ(h.endCalls, 1);
}

}  // namespace
}  // namespace velmora::app
