// The ten picture buttons: image swaps on press and release with every mouse button, the release
// captured by the pressed button, disabled buttons, and the buttons that open windows. Real: forms
// runtime, window code, site information window. Faked: the HTML view (scripted).

#include "mainwindow/MainWindowFixture.h"

namespace velmora::mainwindow {
namespace {

using forms::MouseButton;
using forms::PictureBox;

class PictureButtons : public testing::MainWindowFixture {};

struct ButtonCase {
  PictureBox Velmora::*button;
  PictureBox Velmora::*pressed;
  forms::Twips dx, dy;  // where the pressed image lies, relative to the button, at design size
};

const ButtonCase kButtons[] = {
    {&Velmora::zurueck, &Velmora::Picture4, -15, 15},     {&Velmora::vor, &Velmora::Picture5, 15, 15},
    {&Velmora::stopb, &Velmora::Picture6, 15, 15},        {&Velmora::aktual, &Velmora::Picture7, 15, 15},
    {&Velmora::startseite, &Velmora::Picture8, 15, 15},   {&Velmora::Picture2, &Velmora::Picture9, 15, 15},
    {&Velmora::Picture1, &Velmora::Picture10, 15, 15},    {&Velmora::mail, &Velmora::Picture11, 15, 15},
    {&Velmora::skins, &Velmora::Picture12, 30, 15},       {&Velmora::Picture13, &Velmora::Picture14, 5, 15},
};

TEST_F(PictureButtons, EveryButtonSwapsToItsPressedImageWithAnyMouseButtonAndBackOnRelease) {
  auto& w = main();
  for (auto& b : {&w.zurueck, &w.vor, &w.aktual}) b->setEnabled(true);
  for (MouseButton mb : {MouseButton::Left, MouseButton::Right, MouseButton::Middle}) {
    for (const auto& c : kButtons) {
      PictureBox& button = w.*c.button;
      PictureBox& pressed = w.*c.pressed;
      SCOPED_TRACE(button.name() + " button " + std::to_string(static_cast<int>(mb)));
      testing::pressOn(button, mb);
      EXPECT_FALSE(button.Visible());
      EXPECT_TRUE(pressed.Visible());
      EXPECT_EQ(pressed.Left() - button.Left(), c.dx);
      EXPECT_EQ(pressed.Top() - button.Top(), c.dy);
      // Released far off the button: the button still gets it.
      testing::releaseAt(w, 30000, 30000, mb);
      EXPECT_TRUE(button.Visible());
      EXPECT_FALSE(pressed.Visible());
      h.loop.runPosted();
    }
  }
  // The close button's release started the close sequence every time; nothing else ended the run.
  EXPECT_TRUE(w.Timer2.running());
}

TEST_F(PictureButtons, ReleaseActionsRunOnReleaseAndClickActionsOnlyOnALeftClickOnTheButton) {
  auto& w = main();
  view().titles["http://p.test"] = "P";
  w.Text1.userEdited("p.test");
  w.keyPressed(forms::Key::Enter);
  h.loop.advance(100);  // refresh enabled
  w.WebBrowser1->setVisible(false);

  testing::pressOn(w.aktual, MouseButton::Middle);
  testing::releaseOn(w.aktual, MouseButton::Middle);
  EXPECT_FALSE(w.WebBrowser1->Visible());  // no click for the middle button
  testing::pressOn(w.aktual);
  testing::releaseAt(w, 0, 8000);
  EXPECT_FALSE(w.WebBrowser1->Visible());  // released off the button: no click
  testing::clickOn(w.aktual);
  EXPECT_TRUE(w.WebBrowser1->Visible());
  EXPECT_EQ(view().calls, (std::vector<std::string>{"Navigate p.test", "Refresh", "Refresh", "Refresh"}));
}

TEST_F(PictureButtons, TheInfoButtonShowsTheSiteInformationWithTheTitleOrTheMarker) {
  auto& w = main();
  testing::clickOn(w.Picture1);
  ASSERT_TRUE(windows.siteInfo.exists());
  EXPECT_TRUE(windows.siteInfo->Visible());
  EXPECT_EQ(windows.siteInfo->Text1.Text(), "<+- no site loaded or receiving error -+>");

  view().titles["http://t.test"] = "Title T";
  w.Text1.userEdited("t.test");
  w.keyPressed(forms::Key::Enter);
  h.loop.advance(100);
  testing::clickOn(w.Picture1);
  EXPECT_EQ(windows.siteInfo->Text1.Text(), "Title T");
}

TEST_F(PictureButtons, TheMailAndSkinsButtonsOpenTheirWindowsModelessAndOnce) {
  auto& w = main();
  testing::clickOn(w.mail, MouseButton::Right);  // any mouse button: it is the release that acts
  ASSERT_TRUE(windows.mailWindow.exists());
  EXPECT_TRUE(windows.mailWindow->Visible());
  EXPECT_EQ(windows.mailWindow->Caption(), "Velmora Mailplugin");
  testing::clickOn(w.skins);
  ASSERT_TRUE(windows.aboutWindow.exists());
  EXPECT_TRUE(windows.aboutWindow->Visible());
  EXPECT_EQ(windows.aboutWindow->Caption(), "About Velmora");
  // Showing an open window again leaves it as it is; the main window stays usable beside them.
  auto* mailWindow = windows.mailWindow.existing();
  windows.mailWindow->Text6.userEdited("typed subject");
  testing::clickOn(w.mail);
  EXPECT_EQ(windows.mailWindow.existing(), mailWindow);
  EXPECT_EQ(windows.mailWindow->Text6.Text(), "typed subject");
  testing::clickOn(w.startseite);
  EXPECT_EQ(view().calls.back(), "GoHome");
}

}  // namespace
}  // namespace velmora::mainwindow
