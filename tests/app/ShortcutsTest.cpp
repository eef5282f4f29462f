// The main window's shortcuts through the forms runtime's key entry point, as the GTK peer delivers
// keys: picture buttons run their own press, release and click handlers, a disabled button's
// shortcut does nothing, and the other shortcuts focus the address box, stop and zoom. Real: forms
// runtime, window code, the shortcut table. Faked: the HTML view (scripted), the sound player
// (recording).

#include <functional>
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

// The history timer enables back and forward on its next tick, up to 100 ms after the counts have
// changed; a key pressed in between acts on the counts, not on the button as the last tick left it.
TEST_F(ShortcutsTest, BackAndForwardKeysRightAfterALoadOrTheOtherStepActOnTheCounts) {
  go("one.test");
  tick();
  go("two.test");
  focusOnPage();
  EXPECT_FALSE(w().zurueck.Enabled());
  EXPECT_TRUE(press(Key::Left, shift::kAlt));
  h.loop.runPosted();  // the first page is back
  EXPECT_FALSE(w().vor.Enabled());
  EXPECT_TRUE(press(Key::Right, shift::kAlt));
  h.loop.runPosted();
  EXPECT_EQ(view().calls, (std::vector<std::string>{"Navigate one.test", "Navigate two.test", "GoBack", "GoForward"}));
  EXPECT_EQ(view().LocationURL(), "http://two.test");
  EXPECT_EQ(w().backCount, 3);
  EXPECT_EQ(w().forwardCount, 0);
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

TEST_F(ShortcutsTest, FindPrintAndFullScreenKeys) {
  view().pageText = "eins zwei eins drei eins";
  go("page.test");
  Velmora& m = w();
  auto inBox = [&] { m.focusMoved(&m.findBox.findText); };
  auto onPage = [&] { focusOnPage(); };
  auto result = [&] {
    h.loop.runPosted();
    return m.findBox.findResult.Caption();
  };
  struct Case {
    const char* what;
    std::function<void()> before;
    Key key;
    int shiftState;
    bool taken;
    std::function<bool()> done;
  };
  const Case cases[] = {
      {"Ctrl+F opens the box", onPage, keyFor('F'), shift::kCtrl, true,
       [&] { return m.findBox.isOpen() && m.ActiveControl() == &m.findBox.findText; }},
      {"typing finds", [&] { m.findBox.findText.userEdited("eins"); }, Key::Unknown, 0, false,
       [&] { return result() == "1 von 3"; }},
      {"Enter in the box: next", inBox, Key::Enter, shift::kNone, true, [&] { return result() == "2 von 3"; }},
      {"F3: next", onPage, Key::F3, shift::kNone, true, [&] { return result() == "3 von 3"; }},
      {"Shift+Enter in the box: previous", inBox, Key::Enter, shift::kShift, true,
       [&] { return result() == "2 von 3"; }},
      {"Shift+F3: previous", onPage, Key::F3, shift::kShift, true, [&] { return result() == "1 von 3"; }},
      {"Esc on the page leaves the box open", onPage, Key::Escape, shift::kNone, false,
       [&] { return m.findBox.isOpen(); }},
      {"Esc in the box closes it", inBox, Key::Escape, shift::kNone, true,
       [&] { return !m.findBox.isOpen() && m.ActiveControl() == m.WebBrowser1.get(); }},
      {"F3 with the box closed opens it", onPage, Key::F3, shift::kNone, true,
       [&] { return m.findBox.isOpen() && result() == "1 von 3"; }},
      {"Ctrl+P prints the page", onPage, keyFor('P'), shift::kCtrl, true,
       [&] { return view().calls.back() == "Print"; }},
      {"F11 fills the screen with the page", onPage, Key::F11, shift::kNone, true,
       [&] { return m.shownAlone() == m.WebBrowser1.get(); }},
      {"F11 again gives the window back", onPage, Key::F11, shift::kNone, true,
       [&] { return m.shownAlone() == nullptr; }},
      {"F11 from the address box", [&] { m.focusMoved(&m.Text1); }, Key::F11, shift::kNone, true,
       [&] { return m.shownAlone() == m.WebBrowser1.get(); }},
      {"Esc leaves full screen", onPage, Key::Escape, shift::kNone, true,
       [&] { return m.shownAlone() == nullptr; }},
      {"Esc in the window leaves it to the page", onPage, Key::Escape, shift::kNone, false,
       [&] { return m.shownAlone() == nullptr; }},
      {"F11 once more", onPage, Key::F11, shift::kNone, true, [&] { return m.shownAlone() == m.WebBrowser1.get(); }},
      {"Ctrl+F in full screen gives the window back with the box open", onPage, keyFor('F'), shift::kCtrl, true,
       [&] { return m.shownAlone() == nullptr && m.findBox.isOpen() && m.ActiveControl() == &m.findBox.findText; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.before();
    if (c.key != Key::Unknown) {
      EXPECT_EQ(press(c.key, c.shiftState), c.taken);
    }
    EXPECT_TRUE(c.done());
  }
  // Enter in the address box still presses "go", with the find box open.
  m.focusMoved(&m.Text1);
  m.Text1.userEdited("next.test");
  EXPECT_TRUE(press(Key::Enter));
  EXPECT_EQ(view().calls.back(), "Navigate next.test");
}

TEST_F(ShortcutsTest, WithoutAPageCtrlPAndF11DoNothing) {
  focusOnPage();
  EXPECT_TRUE(press(keyFor('P'), shift::kCtrl));
  EXPECT_TRUE(press(Key::F11));
  EXPECT_TRUE(view().calls.empty());
  EXPECT_EQ(w().shownAlone(), nullptr);
}

TEST_F(ShortcutsTest, APagesOwnFullScreenComesAndGoesAndTheUsersKeysEndItForThePage) {
  go("video.test");
  view().requestFullScreen(true);
  h.loop.runPosted();
  EXPECT_EQ(w().shownAlone(), w().WebBrowser1.get());
  view().requestFullScreen(false);  // the page's own exit
  h.loop.runPosted();
  EXPECT_EQ(w().shownAlone(), nullptr);
  for (Key key : {Key::F11, Key::Escape}) {
    view().requestFullScreen(true);
    h.loop.runPosted();
    ASSERT_EQ(w().shownAlone(), w().WebBrowser1.get());
    EXPECT_TRUE(press(key));
    EXPECT_EQ(w().shownAlone(), nullptr);
    EXPECT_EQ(view().calls.back(), "LeaveFullScreen");  // the page leaves its full screen too
    h.loop.runPosted();
    EXPECT_FALSE(view().pageFullScreen);
    EXPECT_EQ(w().shownAlone(), nullptr);
  }
}

}  // namespace
}  // namespace velmora::app
