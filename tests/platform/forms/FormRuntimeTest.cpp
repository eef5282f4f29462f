// The forms runtime's own rules: input dispatch, default and cancel buttons, option groups, the
// form lifecycle, timers on the manual loop, End and the handler boundary. Everything is real; no
// toolkit is attached, and what plays out at the end is a flag the test clears.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/basic/Int16.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/ForeignControl.h"
#include "platform/forms/FormInstance.h"
#include "platform/forms/Frame.h"
#include "platform/forms/Handler.h"
#include "platform/forms/OptionButton.h"
#include "platform/forms/PictureBox.h"
#include "platform/forms/TextBox.h"
#include "platform/forms/Timer.h"
#include "support/Harness.h"

namespace velmora::forms {
namespace {

using velmora::testing::Harness;

// A small form whose handlers write what they see into a log.
class Probe : public Form {
 public:
  // All coordinates are in twips. The layout is arranged so that the hit tests have something to
  // decide: over lies wholly inside under (1000..2000 inside 0..3000), so a press at 1500,1500
  // falls on both, and the tests expect over to get it.
  explicit Probe(Application& app) : Form(app, "Probe") {
    under.Move(0, 0, 3000, 3000);
    over.Move(1000, 1000, 1000, 1000);
    // disabled covers 2000..2500 by 0..500, so the press at 2100,100 in the pointer table lands on
    // it and must raise nothing.
    disabled.Move(2000, 0, 500, 500);
    disabled.setEnabled(false);
    // inFrame's position is relative to frame. With frame at 4000,0, a press at 4200,200 becomes
    // 200,200 inside the frame, which lies within inFrame's 100..400 square.
    inFrame.Move(100, 100, 300, 300);
    frame.Move(4000, 0, 1000, 1000);
    ok.setDefault(true);
    cancel.setCancel(true);
    // Every picture box logs with the same format, so one expected vector can show which control
    // got each event. The number after "down" is the button's enum value, which the tests expect
    // as 1 for left, 2 for right and 4 for middle.
    for (PictureBox* p : {&under, &over, &disabled, &inFrame}) {
      p->onMouseDown = [this, p](const MouseEvent& e) {
        log.push_back(p->name() + " down " + std::to_string(static_cast<int>(e.button)));
        // This lets a test hide the pressed control from inside its own press handler, to check
        // that the release and the click still reach it.
        if (hideOnPress) p->setVisible(false);
      };
      p->onMouseUp = [this, p](const MouseEvent&) { log.push_back(p->name() + " up"); };
      p->onMouseMove = [this, p](const MouseEvent&) { log.push_back(p->name() + " move"); };
      p->onClick = [this, p] { log.push_back(p->name() + " click"); };
    }
    // Only the click is logged for buttons and option buttons. The tests look at which control was
    // pushed, not at press or release.
    for (CommandButton* b : {&ok, &cancel, &other}) b->onClick = [this, b] { log.push_back(b->name() + " click"); };
    for (OptionButton* o : {&a1, &a2, &b1}) o->onClick = [this, o] { log.push_back(o->name() + " click"); };
    text.onChange = [this] { log.push_back("text change " + text.Text()); };
    tick.onTimer = [this] { log.push_back("tick"); };
  }
  // When a test points destroyed at a local flag, it can see the moment the runtime actually
  // deletes this instance, as opposed to merely unloading it.
  ~Probe() override {
    if (destroyed) *destroyed = true;
  }
  // loads is a member, so it counts the loads of this one instance only. Each fresh instance
  // starts again from zero.
  void Form_Load() override { log.push_back("load"); ++loads; }

  PictureBox under{*this, "under"};
  PictureBox over{*this, "over"};
  PictureBox disabled{*this, "disabled"};
  // frame is declared before inFrame, a1 and a2, which take its address as their container.
  Frame frame{*this, "frame"};
  PictureBox inFrame{*this, "inFrame", &frame};
  CommandButton ok{*this, "ok"};
  CommandButton cancel{*this, "cancel"};
  CommandButton other{*this, "other"};
  // a1 and a2 share frame as their container, while b1 sits on the form. This gives two separate
  // option groups.
  OptionButton a1{*this, "a1", &frame};
  OptionButton a2{*this, "a2", &frame};
  OptionButton b1{*this, "b1"};
  TextBox text{*this, "text"};
  ForeignControl page{*this, "page"};
  // The timer test expects two ticks from 250 ms of loop time with this timer, which fits the 100
  // ms interval given here.
  Timer tick{*this, "tick", 100, true};
  std::vector<std::string> log;
  int loads = 0;
  bool hideOnPress = false;
  bool* destroyed = nullptr;
};

class FormRuntime : public ::testing::Test {
 protected:
  Harness h;
  // The factory builds a new Probe whenever the instance is used while none exists. As a result,
  // each test's first probe-> loads the form and logs "load", which is why most tests clear the
  // log first.
  FormInstance<Probe> probe{h.app, [this] { return std::make_unique<Probe>(h.app); }};
  std::vector<std::string>& log() { return probe->log; }
  void clearLog() { probe->log.clear(); }
};

// One row of the pointer table. A press at the press point is followed by a release of the same
// button at the release point, and the log must then equal expected.
struct PointerCase {
  const char* what;
  MouseButton button;
  Twips pressX, pressY, releaseX, releaseY;
  bool hideOnPress;
  std::vector<std::string> expected;
};

TEST_F(FormRuntime, PressReleaseAndClickFollowTheRules) {
  const PointerCase cases[] = {
      {"left on the topmost control", MouseButton::Left, 1500, 1500, 1500, 1500, false,
       {"over down 1", "over up", "over click"}},
      {"right button: no click", MouseButton::Right, 1500, 1500, 1500, 1500, false, {"over down 2", "over up"}},
      {"middle button: no click", MouseButton::Middle, 1500, 1500, 1600, 1600, false, {"over down 4", "over up"}},
      {"release far outside: no click", MouseButton::Left, 1500, 1500, -9000, 40000, false, {"over down 1", "over up"}},
      {"release on another control goes to the pressed one", MouseButton::Left, 1500, 1500, 500, 500, false,
       {"over down 1", "over up"}},
      {"pressed control hidden by its own press still gets the release", MouseButton::Left, 1500, 1500, 1500,
       1500, true, {"over down 1", "over up", "over click"}},
      {"disabled control gets nothing", MouseButton::Left, 2100, 100, 2100, 100, false, {}},
      {"control inside a container, container offset counted", MouseButton::Left, 4200, 200, 4200, 200, false,
       {"inFrame down 1", "inFrame up", "inFrame click"}},
      {"nothing under the pointer", MouseButton::Left, 9000, 9000, 9000, 9000, false, {}},
  };
  // Each case starts from a freshly loaded form, so no capture or hidden control is carried over
  // from the case before.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    probe.unload();
    // probe-> here builds and loads the new instance, which logs "load". Clearing the log drops
    // that entry.
    clearLog();
    probe->hideOnPress = c.hideOnPress;
    clearLog();
    probe->pointerPressed(c.button, c.pressX, c.pressY);
    probe->pointerReleased(c.button, c.releaseX, c.releaseY);
    EXPECT_EQ(log(), c.expected);
  }
}

// No log clear here, so "load" from the first use leads the log. The same point 500,500 goes to
// under before the press and after the release, but to over while the left button holds the
// capture.
TEST_F(FormRuntime, MovesGoToThePressedControlWhileAButtonIsHeld) {
  probe->pointerMoved(500, 500);
  probe->pointerPressed(MouseButton::Left, 1500, 1500);
  probe->pointerMoved(500, 500);
  probe->pointerReleased(MouseButton::Left, 500, 500);
  probe->pointerMoved(500, 500);
  EXPECT_EQ(log(), (std::vector<std::string>{"load", "under move", "over down 1", "over move", "over up", "under move"}));
}

// The right press and release at 500,500 would hit under, but the log shows nothing for them. over
// keeps the capture until its own left release, which still clicks because it lands on over.
TEST_F(FormRuntime, ASecondButtonWhileOneIsHeldIsIgnoredAndItsReleaseDoesNotEndTheCapture) {
  clearLog();
  probe->pointerPressed(MouseButton::Left, 1500, 1500);
  probe->pointerPressed(MouseButton::Right, 500, 500);
  probe->pointerReleased(MouseButton::Right, 500, 500);
  probe->pointerReleased(MouseButton::Left, 1500, 1500);
  EXPECT_EQ(log(), (std::vector<std::string>{"over down 1", "over up", "over click"}));
}

// After the capture is lost, over gets "up" but no click. The late release is dropped, and the
// next press is hit-tested normally, landing on under.
TEST_F(FormRuntime, ALostGrabGivesThePressedControlItsReleaseWithoutAClickAndFreesTheForm) {
  clearLog();
  probe->pointerPressed(MouseButton::Left, 1500, 1500);
  probe->pointerMoved(500, 500);
  probe->pointerCaptureLost();
  probe->pointerReleased(MouseButton::Left, 1500, 1500);  // a late release finds nothing captured
  probe->pointerPressed(MouseButton::Left, 500, 500);
  EXPECT_EQ(log(), (std::vector<std::string>{"over down 1", "over move", "over up", "under down 1"}));
}

// With no focus and with the text box focused, Enter pushes the default button ok. With the other
// button focused, Enter pushes that button instead.
TEST_F(FormRuntime, EnterPushesTheDefaultButtonUnlessAnotherButtonHasTheFocusEscPushesTheCancelButton) {
  clearLog();
  EXPECT_TRUE(probe->keyPressed(Key::Enter));
  probe->focusMoved(&probe->text);
  EXPECT_TRUE(probe->keyPressed(Key::Enter));
  probe->focusMoved(&probe->other);
  EXPECT_TRUE(probe->keyPressed(Key::Enter));
  EXPECT_TRUE(probe->keyPressed(Key::Escape));
  probe->ok.setEnabled(false);
  probe->focusMoved(&probe->text);
  probe->keyPressed(Key::Enter);  // a disabled default button gets nothing
  EXPECT_EQ(log(), (std::vector<std::string>{"ok click", "ok click", "other click", "cancel click"}));
}

TEST_F(FormRuntime, KeysBelongToTheFocusedControlWhenItHandlesItsOwnKeys) {
  // taken is the expected return of keyPressed; false means the runtime did not take the key.
  struct Case {
    const char* what;
    Control* focus;
    Key key;
    int shiftState;
    bool taken;
    std::vector<std::string> expected;
  };
  Probe& p = *probe;
  const Case cases[] = {
      {"Enter in a text box", &p.text, Key::Enter, shift::kNone, true, {"ok click"}},
      {"Esc in a text box", &p.text, Key::Escape, shift::kNone, true, {"cancel click"}},
      {"Shift+Enter in a text box", &p.text, Key::Enter, shift::kShift, true, {"ok click"}},
      {"Enter on the page", &p.page, Key::Enter, shift::kNone, false, {}},
      {"Esc on the page", &p.page, Key::Escape, shift::kNone, false, {}},
      {"Ctrl+Enter in a text box is another key", &p.text, Key::Enter, shift::kCtrl, false, {}},
      {"Alt+Esc in a text box is another key", &p.text, Key::Escape, shift::kAlt, false, {}},
      {"Tab goes to no button", &p.text, Key::Tab, shift::kNone, false, {}},
      {"a letter goes to no button", &p.text, keyFor('x'), shift::kNone, false, {}},
  };
  // The focus is set anew for every row, so no row depends on the one before it.
  for (const auto& c : cases) {
    clearLog();
    probe->focusMoved(c.focus);
    EXPECT_EQ(probe->keyPressed(c.key, c.shiftState), c.taken) << c.what;
    EXPECT_EQ(log(), c.expected) << c.what;
  }
}

// The preview handler returns true to take a key. Here it takes only F5 and Enter, and every key
// it sees is recorded as its numeric code and shift state.
TEST_F(FormRuntime, TheKeyPreviewSeesEveryKeyFirstWhereverTheFocusIs) {
  std::vector<std::string> seen;
  probe->onKeyDown = [&](Key key, int shiftState) {
    seen.push_back(std::to_string(static_cast<int>(key)) + "/" + std::to_string(shiftState));
    return key == Key::F5 || key == Key::Enter;
  };
  clearLog();
  probe->focusMoved(&probe->page);
  EXPECT_TRUE(probe->keyPressed(Key::F5));
  // The page would not take Enter by itself (see the table above), so true here comes from the
  // preview alone.
  EXPECT_TRUE(probe->keyPressed(Key::Enter));  // taken by the preview, not by the page
  EXPECT_FALSE(probe->keyPressed(Key::Escape));  // left by the preview: the page's
  probe->focusMoved(&probe->text);
  EXPECT_TRUE(probe->keyPressed(Key::Escape, shift::kShift));  // left by the preview: the cancel button's
  EXPECT_EQ(seen, (std::vector<std::string>{"116/0", "13/0", "27/0", "27/1"}));
  EXPECT_EQ(log(), std::vector<std::string>{"cancel click"});

  // A failing preview ends at its failing step and the key counts as taken: it must not run twice.
  probe->onKeyDown = [](Key, int) -> bool { throw basic::RuntimeError("broken shortcut"); };
  clearLog();
  // keyPressed returns true, and no button is pushed even though Enter with no other consumer
  // would push ok.
  EXPECT_TRUE(probe->keyPressed(Key::Enter));
  EXPECT_TRUE(log().empty());
}

// Each push by key is logged as down, up and click, like a mouse press and release on the control.
TEST_F(FormRuntime, PushByKeyRunsPressReleaseAndClickAndADisabledOrHiddenControlGetsNothing) {
  clearLog();
  EXPECT_TRUE(probe->pushByKey(probe->over));
  EXPECT_TRUE(probe->pushByKey(probe->inFrame));
  EXPECT_FALSE(probe->pushByKey(probe->disabled));
  probe->frame.setEnabled(false);
  EXPECT_FALSE(probe->pushByKey(probe->inFrame));  // disabled through its container
  probe->over.setVisible(false);
  EXPECT_FALSE(probe->pushByKey(probe->over));
  probe->over.setVisible(true);
  // While the mouse holds a press, the keyboard does not push another control.
  probe->pointerPressed(MouseButton::Left, 500, 500);
  EXPECT_FALSE(probe->pushByKey(probe->over));
  probe->pointerReleased(MouseButton::Left, 500, 500);
  EXPECT_EQ(log(), (std::vector<std::string>{"over down 1", "over up", "over click", "inFrame down 1", "inFrame up",
                                             "inFrame click", "under down 1", "under up", "under click"}));
  // A press that hides its control still gets its release and click, as with the mouse.
  clearLog();
  probe->hideOnPress = true;
  EXPECT_TRUE(probe->pushByKey(probe->over));
  EXPECT_EQ(log(), (std::vector<std::string>{"over down 1", "over up", "over click"}));
}

// a1's click is logged, and so is b1's when the program sets its value. Selecting a2 clears a1,
// which shares its frame, but leaves b1 set, because b1 is in the form's own group.
TEST_F(FormRuntime, OptionButtonsFormOneGroupPerContainer) {
  clearLog();
  probe->a1.userSelected();
  probe->b1.setValue(true);
  probe->a2.userSelected();
  probe->a2.userSelected();  // selecting the selected one raises nothing
  EXPECT_FALSE(probe->a1.Value());
  EXPECT_TRUE(probe->a2.Value());
  EXPECT_TRUE(probe->b1.Value());
  EXPECT_EQ(log(), (std::vector<std::string>{"a1 click", "b1 click", "a2 click"}));
}

TEST_F(FormRuntime, TextChangeIsRaisedForRealChangesOnly) {
  clearLog();
  // Setting the same text a second time raises no change.
  probe->text.setText("abc");
  probe->text.setText("abc");
  probe->text.userEdited("abcd");
  EXPECT_EQ(log(), (std::vector<std::string>{"text change abc", "text change abcd"}));
  // "Grüße" has five characters. The requested length of 99 is cut back to the five that follow
  // position 0.
  probe->text.setText("Grüße");
  probe->text.setSelStart(0);
  probe->text.setSelLength(99);
  EXPECT_EQ(probe->text.SelLength(), 5);  // characters, not bytes
}

// The fixture's instance has not been used yet, so exists() is false before the first probe->.
TEST_F(FormRuntime, AFormIsLoadedOnFirstUseUnloadedAndCreatedAfreshOnTheNextUse) {
  EXPECT_FALSE(probe.exists());
  probe->text.setText("typed");
  EXPECT_EQ(probe->loads, 1);
  probe->Show();
  probe->Hide();
  probe->Show();
  EXPECT_EQ(probe->loads, 1);  // showing again does not load again
  Probe* first = probe.existing();
  // The unload comes from the form itself, not through the instance. The instance must still see
  // that the form is gone.
  first->Unload();
  EXPECT_FALSE(probe.exists());
  EXPECT_EQ(probe->text.Text(), "");  // a new instance from the design
  // This is the new instance's own counter, so it reads 1: the fresh form loaded once, and the
  // count from before the unload is gone.
  EXPECT_EQ(probe->loads, 1);
  EXPECT_NE(probe.existing(), nullptr);
}

TEST_F(FormRuntime, AFormUnloadedInsideItsOwnHandlerLivesUntilTheHandlerHasReturned) {
  bool sawOwnControlAfterUnload = false;
  probe->ok.onClick = [&] {
    Probe* self = probe.existing();
    self->Unload();
    self->text.setText("still here");  // the object must still be alive
    sawOwnControlAfterUnload = self->text.Text() == "still here";
  };
  // The unload requested inside the click handler only takes effect after the handler returns. So
  // self is still valid within it, and exists() is false afterwards.
  probe->ok.userPushed();
  EXPECT_TRUE(sawOwnControlAfterUnload);
  EXPECT_FALSE(probe.exists());
}

// Two harnesses, each with its own application, so the handler depth and the deferred deletion of
// each can be checked apart.
TEST_F(FormRuntime, EachApplicationKeepsItsOwnHandlerDepthAndFreesItsOwnUnloadedForms) {
  Harness other;
  bool destroyed = false;
  probe->destroyed = &destroyed;
  h.app.runHandler("Outer_Test", [&] {
    // The unload happens inside Outer_Test. Per the checks below, the actual deletion waits until
    // that outermost handler of h.app has returned, not until the other application's handler
    // ends.
    probe.unload();
    other.app.runHandler("Other_Test", [&] {
      EXPECT_EQ(other.app.handlerDepth(), 1);
      EXPECT_EQ(h.app.handlerDepth(), 1);
    });
    // The other application's outermost handler is over; this one's is still running.
    EXPECT_FALSE(destroyed);
    EXPECT_EQ(h.app.handlerDepth(), 1);
  });
  EXPECT_TRUE(destroyed);
  EXPECT_EQ(h.app.handlerDepth(), 0);
  EXPECT_EQ(other.app.handlerDepth(), 0);
}

TEST_F(FormRuntime, TimersTickOnlyWhileTheirFormIsLoadedAndEnabled) {
  clearLog();
  // With the 100 ms interval, 250 ms of loop time passes two ticks, at 100 and 200.
  h.loop.advance(250);
  EXPECT_EQ(log(), (std::vector<std::string>{"tick", "tick"}));
  probe->tick.setEnabled(false);
  h.loop.advance(300);
  EXPECT_EQ(log().size(), 2u);
  probe->tick.setEnabled(true);
  probe->tick.setInterval(0);  // interval 0 is inactive even when enabled
  h.loop.advance(300);
  EXPECT_EQ(log().size(), 2u);
  probe->tick.setInterval(50);
  // The timer is enabled again with an interval of 50, so the running-timer count of zero below
  // can only come from the unload.
  probe.unload();
  EXPECT_EQ(h.loop.runningTimers(), 0u);
}

TEST_F(FormRuntime, TimersBelowTenMillisecondsRunAtTen) {
  struct Row {
    int interval;
    int ticksIn100Ms;
  } rows[] = {{1, 10}, {5, 10}, {9, 10}, {10, 10}, {25, 4}};
  for (const Row& row : rows) {
    // Each row's timer is a local, gone at the end of its iteration, so it adds no ticks to later
    // rows.
    Timer timer(*probe, "Fast", row.interval, true);
    int ticks = 0;
    timer.onTimer = [&] { ++ticks; };
    h.loop.advance(100);
    EXPECT_EQ(ticks, row.ticksIn100Ms) << row.interval << " ms";
    EXPECT_EQ(timer.Interval(), row.interval) << "the interval reads as it was set";
  }
}

// A window with something that plays on after the windows have gone, until the test stops it.
class Playing : public Form {
 public:
  explicit Playing(Application& app) : Form(app, "Playing") {}
  // End asks each form through this override whether something is still playing out. The test
  // turns it off through the flag.
  bool playingOut() const override { return playing; }
  bool playing = false;
};

// exitedAt is the loop's clock in ms when the exit handler runs. So 0 means End exited with no
// waiting, and the limit row means End gave up after its longest wait.
TEST(End, WaitsWithoutWindowsForWhatPlaysOutAtMostTwoSecondsThenExits) {
  struct Row {
    const char* what;
    bool playing;
    int stopsAfterMs;  // -1: never
    int exitAfterMs;
  } rows[] = {
      {"nothing playing exits at once", false, -1, 0},
      {"a sound that ends after 700 ms", true, 700, 700},
      {"a sound that goes on is cut off after 2 s", true, -1, Application::kPlayOutLimitMs},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Harness h;
    Playing window(h.app);
    window.Show();
    window.playing = row.playing;
    std::int64_t exitedAt = -1;
    bool windowShownAtExit = true;
    h.app.setExitHandler([&] {
      exitedAt = h.loop.nowMs();
      windowShownAtExit = window.Visible();
    });
    bool stoppedWhileEnding = false;
    EventLoop::TimerId stop = 0;  // the timer's tick reads it during End, after the block below
    if (row.stopsAfterMs >= 0) {
      // This timer fires while End is waiting. It records whether, at that moment, the application
      // has ended, the window is hidden and the exit has not yet run, and then it stops whatever
      // is playing.
      stop = h.loop.startTimer(row.stopsAfterMs, [&] {
        stoppedWhileEnding = h.app.ended() && !window.Visible() && exitedAt < 0;
        window.playing = false;
        // The timer stops itself so it fires only once; stop was set before End began.
        h.loop.stopTimer(stop);
      });
    }
    h.app.End();
    EXPECT_EQ(exitedAt, row.exitAfterMs);
    EXPECT_FALSE(windowShownAtExit);
    if (row.stopsAfterMs >= 0 && row.playing) {
      EXPECT_TRUE(stoppedWhileEnding) << "the windows went first";
    }
  }
}

// End is expected to hide the window, stop every timer and call the harness's end once. Input
// arriving afterwards reaches no handler.
TEST_F(FormRuntime, EndClosesEveryWindowWithoutFurtherEvents) {
  probe->Show();
  h.app.End();
  EXPECT_EQ(h.endCalls, 1);
  EXPECT_FALSE(probe->Visible());
  EXPECT_EQ(h.loop.runningTimers(), 0u);
  const auto before = log().size();
  probe->pointerPressed(MouseButton::Left, 1500, 1500);
  probe->keyPressed(Key::Enter);
  EXPECT_EQ(log().size(), before);
}

TEST_F(FormRuntime, EndRunsItsEndingStepsInOrderAfterTheWindowsHaveGoneAndBeforeTheExit) {
  probe->Show();
  std::vector<std::string> steps;
  // The first step records whether the window was still shown. The expected "first" proves the
  // windows were gone before any step ran.
  h.app.addEndingStep("first", [&] { steps.push_back(probe->Visible() ? "first, window shown" : "first"); });
  h.app.addEndingStep("failing", [&] {
    steps.push_back("failing");
    // A throwing step does not stop later ones: "last" and the exit still follow it.
    throw basic::RuntimeError("cannot close");
  });
  h.app.addEndingStep("last", [&] { steps.push_back("last"); });
  h.app.setExitHandler([&] { steps.push_back("exit"); });
  h.app.End();
  EXPECT_EQ(steps, (std::vector<std::string>{"first", "failing", "last", "exit"}));
  h.app.End();  // ended already: the steps do not run twice
  EXPECT_EQ(steps.size(), 4u);
}

// The address box asks its source as the user types; the answers come later, and only the one for
// the text typed last is taken.
TEST_F(FormRuntime, SuggestionsArriveLaterAndOnlyTheAnswerToTheLastTextTypedIsTaken) {
  // Each question is stored with its offer callback, so the test can answer questions later and in
  // any order.
  std::vector<std::pair<std::string, TextBox::SuggestionOffer>> asked;
  probe->text.setSuggestionSource(
      [&](const std::string& typed, TextBox::SuggestionOffer offer) { asked.emplace_back(typed, std::move(offer)); });
  // Answers question i with a single suggestion built from the text that was asked.
  const auto answer = [&](std::size_t question) {
    asked.at(question).second({{.text = "http://" + asked.at(question).first + ".test/", .description = "Seite"}});
  };
  const auto offered = [&] {
    std::vector<std::string> texts;
    for (const TextBox::Suggestion& s : probe->text.suggestions()) texts.push_back(s.text);
    return texts;
  };
  probe->text.userEdited("a");
  probe->text.askSuggestions("a");
  probe->text.userEdited("ab");
  probe->text.askSuggestions("ab");
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_TRUE(offered().empty());  // nothing before an answer
  answer(1);
  EXPECT_EQ(offered(), std::vector<std::string>{"http://ab.test/"});
  answer(0);  // the answer to a text typed over comes late: dropped
  EXPECT_EQ(offered(), std::vector<std::string>{"http://ab.test/"});

  probe->text.askSuggestions("abc");
  // Text set by the program invalidates every question asked before it, so the answer to "abc"
  // below is dropped.
  probe->text.setText("gesetzt");  // the program's text: nothing asked before it is offered
  answer(2);
  EXPECT_EQ(offered(), std::vector<std::string>{"http://ab.test/"});

  probe->text.askSuggestions("abcd");
  probe.unload();
  // Lets anything the unload posted run first, so the late answer comes to a box that is already
  // gone.
  h.loop.runPosted();
  answer(3);  // the box is gone: the answer finds no one, and harms nothing
}

TEST_F(FormRuntime, AFailingHandlerEndsAtTheFailingStepAndTheProgramGoesOn) {
  std::vector<int> steps;
  // runHandler returns false when the body fails. The Int16 overflow at 32767 + 1 ends the body
  // before step 2.
  const bool completed = h.app.runHandler("Probe_Test", [&] {
    steps.push_back(1);
    basic::Int16 count = 32767;
    count += 1;
    steps.push_back(2);
  });
  EXPECT_FALSE(completed);
  EXPECT_EQ(steps, std::vector<int>{1});
  // runEveryStep goes on past a throwing step, so 4 follows 3.
  runEveryStep({[&] { steps.push_back(3); }, [&] { throw basic::RuntimeError("skip me"); }, [&] { steps.push_back(4); }});
  EXPECT_EQ(steps, (std::vector<int>{1, 3, 4}));
}

// Without a screen, a box that holds nothing up cannot be answered by anyone: its default comes from
// the loop, never inside the call, and not at all once the box has been ended; a failing answer ends
// at the handler boundary.
TEST_F(FormRuntime, AQuestionThatHoldsNothingUpGetsItsDefaultFromTheLoopWithoutAScreen) {
  std::vector<int> given;
  // The default answer 0 is not given inside ChooseLater. It comes only when the loop runs its
  // posted work.
  auto box = h.app.ChooseLater("Warten?", {"Warten", "Beenden"}, 0, [&](int answer) { given.push_back(answer); });
  EXPECT_TRUE(given.empty());
  h.loop.runPosted();
  EXPECT_EQ(given, std::vector<int>{0});

  auto ended = h.app.ChooseLater("Warten?", {"Warten", "Beenden"}, 1, [&](int answer) { given.push_back(answer); });
  // Dropping the handle ends the box, so its default 1 is never given.
  ended.reset();
  // This callback throws, and the exception is expected to stay inside the posted run; given is
  // unchanged.
  auto failing = h.app.ChooseLater("Warten?", {"Warten", "Beenden"}, 1, [](int) { throw basic::RuntimeError("no"); });
  h.loop.runPosted();
  EXPECT_EQ(given, std::vector<int>{0});
}

TEST_F(FormRuntime, ANegativeWidthOrHeightIsRefusedAndTheOldSizeStays) {
  auto& p = probe->over;
  // Over's width is 1000 from the constructor's Move, and it must still read 1000 after both
  // refusals.
  EXPECT_THROW(p.setWidth(-1), basic::RuntimeError);
  EXPECT_THROW(p.setHeight(-1), basic::RuntimeError);
  EXPECT_EQ(p.Width(), 1000);
  p.setLeft(-500);  // a negative left edge is fine
  EXPECT_EQ(p.Left(), -500);
}

// 32766 + 1 fits at 32767; one more throws and leaves 32767. -32767 - 2 would be -32769, below
// -32768. 6554 * 5 is 32770, over the limit, while 6553 * 5 is 32765.
TEST(Int16, OverflowFailsBeforeAnythingIsStored) {
  basic::Int16 v = 32766;
  v += 1;
  EXPECT_EQ(v, 32767);
  EXPECT_THROW(v += 1, basic::OverflowError);
  EXPECT_EQ(v, 32767);
  basic::Int16 low = -32767;
  EXPECT_THROW(low -= 2, basic::OverflowError);
  EXPECT_EQ(low, -32767);
  EXPECT_THROW(basic::Int16(6554) * 5, basic::OverflowError);
  EXPECT_EQ(basic::Int16(6553) * 5, 32765);
}

}  // namespace
}  // namespace velmora::forms
