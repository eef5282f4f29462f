#pragma once

#include <array>
#include <memory>
#include <string>

#include "mainwindow/FindBox.h"
#include "mainwindow/FullScreen.h"
#include "mainwindow/MainWindowLinks.h"
#include "mainwindow/OnlineStatistics.h"
#include "mainwindow/WindowCaption.h"
#include "platform/Services.h"
#include "platform/basic/Int16.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/Form.h"
#include "platform/forms/PictureBox.h"
#include "platform/forms/TextBox.h"
#include "platform/forms/Timer.h"
#include "platform/html/HtmlView.h"

namespace velmora::mainwindow {

// The search site, written without scheme: the same text is navigated to and put into the address box.
inline constexpr const char* kSearchSite = "duckduckgo.com";

// The main browser window: a frame of picture buttons, the address box, the statistics readout, the
// logo and five background skins around the HTML view. Its code is split by concern: this file's
// .cpp holds the controls, the load step and the close sequence; Layout.cpp the layout pass;
// Navigation.cpp the commands, page events and history; PictureButtons.cpp the pressed images and
// the buttons that open windows; Skins.cpp the backgrounds; OnlineStatistics the readout.
class Velmora : public forms::Form {
 public:
  // The pictures of BG1 to BG5, all of them ready once the window has loaded.
  static constexpr std::array<const char*, 5> kBackgroundPictures{"bg1", "bg2", "bg3", "bg4", "bg5"};

  Velmora(forms::Application& app, const Services& services, MainWindowLinks& links);
  ~Velmora() override;

  // Backgrounds first: they lie at the bottom of the stacking order.
  forms::PictureBox BG1, BG2, BG3, BG4, BG5;
  std::unique_ptr<html::HtmlView> WebBrowser1;
  forms::TextBox Text1;
  forms::CommandButton Command1;
  // Text1 is the address box and Command1 the hidden "go" button, the form's default button.
  // The picture buttons: back, forward, stop, refresh, home, search (Picture2), site information
  // (Picture1), mail, skins and About, and close (Picture13).
  forms::PictureBox zurueck, vor, stopb, aktual, startseite, Picture2, Picture1, mail, skins, Picture13;
  // Their pressed images, in the same order: Picture4 is back's, Picture5 forward's, Picture6
  // stop's, Picture7 refresh's, Picture8 home's, Picture9 search's, Picture10 information's,
  // Picture11 mail's, Picture12 skins', Picture14 close's.
  forms::PictureBox Picture4, Picture5, Picture6, Picture7, Picture8, Picture9, Picture10, Picture11,
      Picture12, Picture14;
  // The statistics readout: Text2 bytes received, Text3 bytes sent, Text4 the connection's speed,
  // Text5 the average and current rate; Command2 resets it.
  forms::TextBox Text2, Text3, Text4, Text5;
  forms::CommandButton Command2;
  // The logo.
  forms::PictureBox Picture3;
  forms::Timer Timer1, Timer2, Timer3, timTimer;

  // The statistics readout in Text2 to Text5, sampled by Timer3 and reset by Command2; it holds the
  // readout's state variables.
  OnlineStatistics statistics;
  // What the caption shows: the page's title, the busy indicator, a download's progress.
  WindowCaption windowCaption;
  // Find in page, over the readout; and the page alone on the whole screen.
  FindBox findBox;
  FullScreen fullScreen;

  // State, all 0 when the window is created.
  basic::Int16 closeTicks;
  basic::Int16 backCount;
  basic::Int16 forwardCount;
  basic::Int16 loadCount;

  // --- load and close (Velmora.cpp) ---
  void Form_Load() override;
  void closeBoxPressed() override;
  void Picture13_MouseUp();
  void Timer2_Timer();

  // --- layout (Layout.cpp) ---
  void Form_Resize() override;
  void applyLayout();

  // --- navigation (Navigation.cpp) ---
  void Command1_Click();
  void zurueck_MouseUp();
  void vor_MouseUp();
  void vor_Click();
  void aktual_MouseUp();
  void aktual_Click();
  void stopb_MouseUp();
  void stopb_Click();
  void startseite_MouseUp();
  void Picture2_MouseUp();
  void WebBrowser1_NavigateComplete2();
  void WebBrowser1_DocumentComplete();
  void Timer1_Timer();
  void timTimer_Timer();

  // --- picture buttons (PictureButtons.cpp) ---
  void Picture1_MouseUp();
  void mail_MouseUp();
  void skins_MouseUp();

  // --- skins (Skins.cpp) ---
  // Shows background n (1 to 5) and hides the other four.
  void showBackground(int n);

 private:
  void initialiseControls();
  void connectPictureButtons();
  void connectNavigation();

  MainWindowLinks& links_;
};

}  // namespace velmora::mainwindow
