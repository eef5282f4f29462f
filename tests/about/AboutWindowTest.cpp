// The About window as the user meets it. Real: the forms runtime, the main window with its five
// backgrounds, the About window and the registry functions over an in-memory store. Faked: the
// desktop (recording shell), the message boxes (recorded) and, for the order of the visibility
// changes, a toolkit that only logs them.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "about/frmAbout.h"
#include "mainwindow/MainWindowFixture.h"
#include "platform/forms/ManualLoop.h"

namespace velmora::about {
namespace {

using forms::Control;
using forms::Key;
using forms::Twips;
using Call = shell::RecordingShell::Call;

// The message box entry the harness records when System Info finds no tool in the registry.
constexpr const char* kUnavailable = "Velmora|System Information Is Unavailable At This Time";
// The one URI the shell is asked to open, by a click on the enlarged mail link.
constexpr const char* kAuthorLink = "mailto:orvanek@velmora.invalid?Subject=Velmora&Body=";

class AboutWindow : public testing::MainWindowFixture {
 protected:
  // Opens the window the way the user does: the main window's skins button.
  frmAbout& open() {
    // Each opening goes through the main window's skins button, so a closed window is loaded anew.
    testing::clickOn(main().skins);
    EXPECT_TRUE(windows.aboutWindow.exists());
    return *windows.aboutWindow;
  }
  frmAbout& about() { return *windows.aboutWindow; }
  // Pointer moves are given in the form's absolute twips; a control at 1000, 2000 sized 600 by 300
  // is entered at its centre, 1300, 2150.
  void moveOver(Control& c) { moveTo(c.absoluteLeft() + c.Width() / 2, c.absoluteTop() + c.Height() / 2); }
  void moveTo(Twips x, Twips y) { about().pointerMoved(x, y); }
  // Label8 is the normal link and Label9 the enlarged one; exactly one of them must be visible at
  // any time.
  bool linkEnlarged() {
    EXPECT_NE(about().Label8.Visible(), about().Label9.Visible());
    return about().Label9.Visible();
  }
  // Returns 1 to 5 for the one visible background, 0 for none, and fails the test if a second
  // background is visible.
  int shownBackground() {
    forms::PictureBox* bgs[] = {&main().BG1, &main().BG2, &main().BG3, &main().BG4, &main().BG5};
    int shown = 0;
    for (int i = 0; i < 5; ++i)
      if (bgs[i]->Visible()) {
        EXPECT_EQ(shown, 0) << "more than one background visible";
        shown = i + 1;
      }
    return shown;
  }
  // The panel's own controls must be on screen; the contact panel's Frame3 and Command2 only need
  // to be hidden, and OK and System Info belong to both panels.
  void expectSkinPanel() {
    frmAbout& w = about();
    for (Control* c : std::initializer_list<Control*>{&w.Frame1, &w.Command1, &w.Label2, &w.Label3, &w.Label10,
                                                      &w.Label11, &w.Label12, &w.Label13, &w.Label14, &w.Option1,
                                                      &w.Option2, &w.Option3, &w.Option4, &w.Option5})
      EXPECT_TRUE(c->shownOnScreen()) << c->name();
    EXPECT_FALSE(w.Frame3.Visible());
    EXPECT_FALSE(w.Command2.Visible());
    EXPECT_TRUE(w.cmdOK.shownOnScreen());
    EXPECT_TRUE(w.cmdSysInfo.shownOnScreen());
  }
  void expectContactPanel() {
    frmAbout& w = about();
    EXPECT_TRUE(w.Frame3.Visible());
    EXPECT_TRUE(w.Command2.Visible());
    EXPECT_FALSE(w.Frame1.Visible());
    EXPECT_FALSE(w.Command1.Visible());
    for (Control* c : std::initializer_list<Control*>{&w.Label4, &w.Label5, &w.Label7, &w.cmdOK, &w.cmdSysInfo})
      EXPECT_TRUE(c->shownOnScreen()) << c->name();
  }
  // A fresh opening: a fixed place, a client area of 5760 by 3555 twips, the skin panel, no option
  // marked, the normal link and the focus on OK.
  void expectDesignState() {
    frmAbout& w = about();
    EXPECT_TRUE(w.Visible());
    EXPECT_EQ(w.Caption(), "About Velmora");
    EXPECT_EQ(w.lblTitle.Caption(), "Velmora");
    // Not centred: a fixed place on the screen.
    EXPECT_EQ(w.Left(), 2340);
    EXPECT_EQ(w.Top(), 1935);
    EXPECT_EQ(w.ScaleWidth(), 5760);
    EXPECT_EQ(w.ScaleHeight(), 3555);
    expectSkinPanel();
    for (auto* o : {&w.Option1, &w.Option2, &w.Option3, &w.Option4, &w.Option5}) EXPECT_FALSE(o->Value()) << o->name();
    EXPECT_TRUE(w.Label8.Visible());
    EXPECT_FALSE(w.Label9.Visible());
    EXPECT_EQ(w.ActiveControl(), &w.cmdOK);
  }
};

// Each row leaves a different state and closes a different way; the next opening must still show
// the design state.
TEST_F(AboutWindow, EveryOpeningStartsFromTheDesignWhateverWasDoneBefore) {
  struct Row {
    const char* what;
    std::function<void()> before;
    std::function<void()> close;
  };
  const Row rows[] = {
      {"first opening", [] {}, [this] { about().cmdOK.userPushed(); }},
      {"contact panel with the link enlarged, closed with OK",
       [this] {
         about().Command1.userPushed();
         moveOver(about().Label8);
       },
       [this] { about().cmdOK.userPushed(); }},
      {"option 4 chosen, closed with the caption bar's close box", [this] { about().Option4.userSelected(); },
       [this] { about().closeBoxClicked(); }},
      {"the focus on Contact..., closed with Esc", [this] { about().Command1.SetFocus(); },
       [this] { about().keyPressed(Key::Escape); }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    open();
    row.before();
    row.close();
    // Each way of closing here unloads the window rather than hiding it.
    EXPECT_FALSE(windows.aboutWindow.exists());
    open();
    expectDesignState();
    about().cmdOK.userPushed();
  }
}

TEST_F(AboutWindow, ContactAndSkinBrowserSwapThePanelsAndAreNeverShownTogether) {
  open();
  // Two rounds check that the swap works back and forth more than once.
  for (int round = 0; round < 2; ++round) {
    about().Command1.userPushed();
    expectContactPanel();
    about().Command2.userPushed();
    expectSkinPanel();
  }
  // A hidden button cannot be pushed: the panel stays.
  about().Command2.userPushed();
  expectSkinPanel();
}

TEST_F(AboutWindow, MailLinkEnlargesOverItAndShrinksOnlyOverThePanelOrItsThreeLabels) {
  open().Command1.userPushed();
  frmAbout& w = about();
  const Twips panelLeft = w.Frame3.absoluteLeft(), panelTop = w.Frame3.absoluteTop();
  struct Step {
    const char* where;
    std::function<void()> move;
    bool enlarged;
  };
  // Once enlarged, the link stays so over OK and Command2; only the panel's background and Label4,
  // Label5 and Label7 shrink it. The enlarged link covers points the normal one does not, so
  // panelLeft + 2600 stays enlarged until a shrink, and after that it counts as outside the link.
  const Step steps[] = {
      {"Label7, the line before the link", [&] { moveTo(panelLeft + 500, panelTop + 1300); }, false},
      {"the link", [&] { moveOver(w.Label8); }, true},
      {"the enlarged link outside the normal one", [&] { moveTo(panelLeft + 2600, panelTop + 1300); }, true},
      {"straight out onto OK", [&] { moveOver(w.cmdOK); }, true},
      {"Contact's twin button", [&] { moveOver(w.Command2); }, true},
      {"Wanna contact me?", [&] { moveOver(w.Label4); }, false},
      {"the link again", [&] { moveOver(w.Label8); }, true},
      {"the panel's own background", [&] { moveTo(panelLeft + 3400, panelTop + 1150); }, false},
      {"the link", [&] { moveOver(w.Label8); }, true},
      {"the ICQ line", [&] { moveOver(w.Label5); }, false},
      {"the link", [&] { moveOver(w.Label8); }, true},
      {"Label7 beside the enlarged link", [&] { moveTo(panelLeft + 300, panelTop + 1300); }, false},
      {"the part of the enlarged link's place outside the normal link, now normal",
       [&] { moveTo(panelLeft + 2600, panelTop + 1300); }, false},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.where);
    s.move();
    EXPECT_EQ(linkEnlarged(), s.enlarged);
  }
  // Hovering alone never asks the shell for anything.
  EXPECT_TRUE(h.shell.calls.empty());
}

TEST_F(AboutWindow, SwitchingPanelsLeavesTheLinkAsItWas) {
  open().Command1.userPushed();
  moveOver(about().Label8);
  about().Command2.userPushed();
  about().Command1.userPushed();
  // The link kept its enlarged state while the skin panel was shown.
  EXPECT_TRUE(linkEnlarged());
}

TEST_F(AboutWindow, OnlyTheEnlargedLinkWritesToTheAuthor) {
  open().Command1.userPushed();
  testing::clickOn(about().Label8);  // a click without a move before it: the normal link does nothing
  EXPECT_TRUE(h.shell.calls.empty());
  // Moving over the normal link swaps in the enlarged one, which is what the next click lands on.
  moveOver(about().Label8);
  testing::clickOn(about().Label9);
  EXPECT_EQ(h.shell.calls, (std::vector<Call>{{"openUri", {kAuthorLink}}}));
  // Opening the mail link neither closes the window nor shows a message.
  EXPECT_TRUE(about().Visible());
  EXPECT_TRUE(h.messageBoxes.empty());
}

// All 25 start and end pairs; showBackground sets the start without the About window.
TEST_F(AboutWindow, EachOptionShowsItsBackgroundFromEachBackgroundAndTheChoiceOutlivesTheWindow) {
  for (int from = 1; from <= 5; ++from) {
    for (int to = 1; to <= 5; ++to) {
      SCOPED_TRACE("from " + std::to_string(from) + " to " + std::to_string(to));
      main().showBackground(from);
      frmAbout& w = open();
      forms::OptionButton* options[] = {&w.Option1, &w.Option2, &w.Option3, &w.Option4, &w.Option5};
      options[to - 1]->userSelected();
      EXPECT_EQ(shownBackground(), to);
      // The statistics reset button lies on the first background and goes with it.
      EXPECT_EQ(main().Command2.shownOnScreen(), to == 1);
      // Exactly the chosen option is marked.
      for (int i = 0; i < 5; ++i) EXPECT_EQ(options[i]->Value(), i + 1 == to);
      w.cmdOK.userPushed();
      EXPECT_EQ(shownBackground(), to);
      frmAbout& again = open();
      // A reopened window marks no option, whatever background is shown.
      for (auto* o : {&again.Option1, &again.Option2, &again.Option3, &again.Option4, &again.Option5})
        EXPECT_FALSE(o->Value());
      again.cmdOK.userPushed();
    }
  }
}

TEST_F(AboutWindow, OptionsKeepTheirValuesWhileTheContactPanelHidesThem) {
  open().Option3.userSelected();
  about().Command1.userPushed();
  // A hidden option ignores the user, so Option3 stays marked and background 3 stays shown.
  about().Option5.userSelected();  // hidden: the user cannot choose it
  about().Command2.userPushed();
  EXPECT_TRUE(about().Option3.Value());
  EXPECT_FALSE(about().Option5.Value());
  EXPECT_EQ(shownBackground(), 3);
}

TEST_F(AboutWindow, EnterPressesOkOrTheFocusedButtonAndEscAlwaysCloses) {
  struct Row {
    const char* focus;
    std::function<Control&(frmAbout&)> control;
    Key key;
    bool closes;
    bool contactPanel;
    bool message;
  };
  const auto ok = [](frmAbout& w) -> Control& { return w.cmdOK; };
  const auto icon = [](frmAbout& w) -> Control& { return w.picIcon; };
  const auto sysInfo = [](frmAbout& w) -> Control& { return w.cmdSysInfo; };
  const auto contact = [](frmAbout& w) -> Control& { return w.Command1; };
  const auto option = [](frmAbout& w) -> Control& { return w.Option2; };
  // Enter with the focus on OK, the icon or an option closes the window; on System Info it pushes
  // that button, which shows the message, and on Contact... it swaps panels. Esc closes from every
  // focus and shows nothing.
  const Row rows[] = {
      {"OK", ok, Key::Enter, true, false, false},
      {"the icon", icon, Key::Enter, true, false, false},
      {"an option", option, Key::Enter, true, false, false},
      {"System Info", sysInfo, Key::Enter, false, false, true},
      {"Contact...", contact, Key::Enter, false, true, false},
      {"OK", ok, Key::Escape, true, false, false},
      {"the icon", icon, Key::Escape, true, false, false},
      {"an option", option, Key::Escape, true, false, false},
      {"System Info", sysInfo, Key::Escape, true, false, false},
      {"Contact...", contact, Key::Escape, true, false, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.focus) + (row.key == Key::Enter ? " Enter" : " Esc"));
    // Cleared for each row, so the last check sees only this row's boxes.
    h.messageBoxes.clear();
    row.control(open()).SetFocus();
    about().keyPressed(row.key);
    EXPECT_EQ(windows.aboutWindow.exists(), !row.closes);
    if (!row.closes) {
      EXPECT_TRUE(about().Visible());
      if (row.contactPanel)
        expectContactPanel();
      else
        expectSkinPanel();
      // Rows that leave the window open close it with OK, so the next row opens it afresh.
      about().cmdOK.userPushed();
    }
    EXPECT_EQ(h.messageBoxes, row.message ? std::vector<std::string>{kUnavailable} : std::vector<std::string>{});
  }
}

TEST_F(AboutWindow, SystemInfoStartsTheToolOrShowsTheMessageAndTheWindowStaysOpen) {
  open().cmdSysInfo.userPushed();
  EXPECT_EQ(h.messageBoxes, std::vector<std::string>{kUnavailable});
  EXPECT_TRUE(h.shell.calls.empty());
  EXPECT_TRUE(about().Visible());

  h.messageBoxes.clear();
  // Registers a readable MSINFO key whose PATH value names the tool; System Info then starts that
  // program instead of showing the message.
  h.registryStore->setValue(registry::HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO", "PATH",
                            registry::Value::text("/usr/bin/hardinfo"));
  h.registryStore->addKey(registry::HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO", registry::KEY_READ);
  about().cmdSysInfo.userPushed();
  EXPECT_TRUE(h.messageBoxes.empty());
  EXPECT_EQ(h.shell.calls, (std::vector<Call>{{"startProgram", {"/usr/bin/hardinfo"}}}));
  EXPECT_TRUE(about().Visible());
}

// --- the order in which the controls change, seen through a toolkit that logs it ---

class VisibilityLog : public forms::Toolkit {
 public:
  // Each visibility change of any control, as "name shown" or "name hidden", in the order the
  // peers are told.
  std::vector<std::string> log;

  std::unique_ptr<forms::FormPeer> createFormPeer(forms::Form&) override { return std::make_unique<FormPeer>(log); }
  void messageBox(const std::string&, const std::string&) override {}
  // Returns the default choice; message boxes do nothing.
  int choiceBox(const std::string&, const std::string&, const std::vector<std::string>&, int d) override { return d; }
  int screenWidthPixels() override { return 1024; }
  int screenHeightPixels() override { return 768; }

 private:
  struct ControlPeer : forms::ControlPeer {
    ControlPeer(Control& c, std::vector<std::string>& log) : c(c), log(log) {}
    void sync(forms::Property p) override {
      // Only the Visible property is logged; every other property sync is ignored.
      if (p == forms::Property::Visible) log.push_back(c.name() + (c.Visible() ? " shown" : " hidden"));
    }
    Control& c;
    std::vector<std::string>& log;
  };
  struct FormPeer : forms::FormPeer {
    explicit FormPeer(std::vector<std::string>& log) : log(log) {}
    std::unique_ptr<forms::ControlPeer> createControlPeer(Control& c) override {
      return std::make_unique<ControlPeer>(c, log);
    }
    void sync(forms::Property) override {}
    void destroy() override {}
    std::vector<std::string>& log;
  };
};

// Ignores every background choice, so frmAbout can run without the main window.
struct NoBackgrounds : BackgroundChooser {
  void showBackground(int) override {}
};

TEST(AboutWindowSteps, PanelsAndLinkChangeInTheirStepOrder) {
  testing::Harness h;
  VisibilityLog toolkit;
  forms::Application app(h.loop, &toolkit);
  NoBackgrounds backgrounds;
  frmAbout w(app, h.services, backgrounds);
  w.Show();
  // Drops what showing the window logged, so only the steps below are compared.
  toolkit.log.clear();

  w.Command1.userPushed();
  // Contact... hides Label2 and Label3, then swaps the buttons, then the frames, then hides the
  // skin panel's labels and options.
  EXPECT_EQ(toolkit.log, (std::vector<std::string>{
                             "Label2 hidden", "Label3 hidden", "Command2 shown", "Command1 hidden", "Frame3 shown",
                             "Frame1 hidden", "Label10 hidden", "Label11 hidden", "Label12 hidden", "Label13 hidden",
                             "Label14 hidden", "Option1 hidden", "Option2 hidden", "Option3 hidden", "Option4 hidden",
                             "Option5 hidden"}));
  toolkit.log.clear();
  w.pointerMoved(w.Label8.absoluteLeft() + 10, w.Label8.absoluteTop() + 10);
  w.pointerMoved(w.Label4.absoluteLeft() + 10, w.Label4.absoluteTop() + 10);
  // Over the link the normal one hides before the enlarged one shows; over Label4 the order is
  // reversed.
  EXPECT_EQ(toolkit.log, (std::vector<std::string>{"Label8 hidden", "Label9 shown", "Label9 hidden", "Label8 shown"}));
  toolkit.log.clear();
  w.Command2.userPushed();
  // Skin-Browser undoes the same changes in the same order, each control turned back the other
  // way.
  EXPECT_EQ(toolkit.log, (std::vector<std::string>{
                             "Label2 shown", "Label3 shown", "Command2 hidden", "Command1 shown", "Frame3 hidden",
                             "Frame1 shown", "Label10 shown", "Label11 shown", "Label12 shown", "Label13 shown",
                             "Label14 shown", "Option1 shown", "Option2 shown", "Option3 shown", "Option4 shown",
                             "Option5 shown"}));
}

}  // namespace
}  // namespace velmora::about
