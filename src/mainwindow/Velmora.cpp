/*
 * Builds the main browser window and runs its closing sequence. The constructor creates every
 * control, initialiseControls places and styles them from tables, and the connect methods attach
 * their handlers. Form_Load then starts the statistics sampling, centres the window and lays it
 * out. The title-bar close ends the application at once when the links allow it. The close button
 * instead plays a sound on the splash window's player and leaves the ending to Timer2, which calls
 * End on its fifteenth tick.
 */
#include "mainwindow/Velmora.h"

#include "platform/forms/Application.h"
#include "platform/forms/Handler.h"
#include "platform/sound/SoundPlayer.h"

namespace velmora::mainwindow {

using namespace forms;

namespace {

using colors::kGreen;
using colors::kSilver;

// Every control placed here gets a black background, so any part its picture leaves uncovered
// shows black.
void place(PictureBox& p, Twips left, Twips top, Twips width, Twips height, const char* picture) {
  p.Move(left, top, width, height);
  p.setPicture(picture);
  p.setBackColor(colors::kBlack);
}

}  // namespace

// Members are built in their declaration order in the header, not in the order of this list. That
// order is why WebBrowser1 and Text2 to Text5 already exist when statistics, findBox and
// fullScreen take them. The caption lambda reads WebBrowser1 only later, when it is called.
Velmora::Velmora(Application& app, const Services& services, MainWindowLinks& links)
    : Form(app, "Velmora"),
      BG1(*this, "BG1"),
      BG2(*this, "BG2"),
      BG3(*this, "BG3"),
      BG4(*this, "BG4"),
      BG5(*this, "BG5"),
      WebBrowser1(services.makeHtmlView(*this, "WebBrowser1")),
      Text1(*this, "Text1"),
      Command1(*this, "Command1"),
      zurueck(*this, "zurueck"),
      vor(*this, "vor"),
      stopb(*this, "stopb"),
      aktual(*this, "aktual"),
      startseite(*this, "startseite"),
      Picture2(*this, "Picture2"),
      Picture1(*this, "Picture1"),
      mail(*this, "mail"),
      skins(*this, "skins"),
      Picture13(*this, "Picture13"),
      Picture4(*this, "Picture4"),
      Picture5(*this, "Picture5"),
      Picture6(*this, "Picture6"),
      Picture7(*this, "Picture7"),
      Picture8(*this, "Picture8"),
      Picture9(*this, "Picture9"),
      Picture10(*this, "Picture10"),
      Picture11(*this, "Picture11"),
      Picture12(*this, "Picture12"),
      Picture14(*this, "Picture14"),
      Text2(*this, "Text2"),
      Text3(*this, "Text3"),
      Text4(*this, "Text4"),
      Text5(*this, "Text5"),
      Command2(*this, "Command2", &BG1),
      Picture3(*this, "Picture3"),
      Timer1(*this, "Timer1", 100, true),
      Timer2(*this, "Timer2", 1, false),
      Timer3(*this, "Timer3", 0, true),
      timTimer(*this, "timTimer", 5, false),
      statistics(Text2, Text3, Text4, Text5, services.registry),
      windowCaption(*this, [this] { return WebBrowser1->Busy(); }),
      findBox(*this, *WebBrowser1, {&Text2, &Text3, &Text4, &Text5}),
      fullScreen(*this, *WebBrowser1),
      links_(links) {
  // Controls are placed and styled before any handler is attached, so no handler runs on a
  // half-built window.
  initialiseControls();
  connectPictureButtons();
  connectNavigation();
  // Timer2 drives the close countdown, Timer3 samples the statistics readout, and Command2 resets
  // that readout.
  Timer2.onTimer = [this] { Timer2_Timer(); };
  Timer3.onTimer = [this] { statistics.Timer3_Timer(); };
  Command2.onClick = [this] { statistics.ResetStatistics(); };
}

Velmora::~Velmora() = default;

void Velmora::initialiseControls() {
  setCaption("Velmora");
  setBorderStyle(BorderStyle::Sizable);
  setBackColor(colors::kBlack);
  // The client area is 10185 by 8460 twips. The background pictures placed below are 15360 by
  // 11520, so each one covers it with room to spare.
  setClientSize(10185, 8460);
  setCentredAtFirstShow(true);
  setIcon("app-icon");

  PictureBox* bgs[] = {&BG1, &BG2, &BG3, &BG4, &BG5};
  for (int i = 0; i < 5; ++i) {
    place(*bgs[i], 0, 0, 15360, 11520, kBackgroundPictures[i]);
    // Only BG1 starts visible, which is the state showBackground(1) would produce.
    bgs[i]->setVisible(i == 0);
  }

  // The HTML view starts 990 twips down, below the button row and the address box, and is hidden
  // at first.
  WebBrowser1->Move(0, 990, 8415, 6975);
  WebBrowser1->setVisible(false);
  WebBrowser1->setSearchSite(kSearchSite);

  Text1.Move(150, 615, 3495, 315);
  Text1.setText("<+-TargetURL-+>");
  Text1.setBackColor(colors::kBlack);
  Text1.setForeColor(kSilver);
  Text1.setFont(Font{.name = "Comic Sans MS", .size = 8.25f});

  // Left -500 puts the button outside the client area, where it is never seen. It is kept only to
  // be the form's default button.
  Command1.Move(-500, 165, 75, 195);
  Command1.setCaption("go");
  Command1.setDefault(true);
  Command1.setGraphical(true);
  Command1.setBackColor(colors::kBlack);

  struct ButtonDesign {
    PictureBox& button;
    Twips left, top, width, height;
    const char* picture;
    bool enabled;
    const char* tooltip;
    PictureBox& pressed;
    Twips pressedLeft, pressedTop;
  };
  // Each pressed image sits 15 twips lower than its button and 15 twips to the left or right of
  // it; back at (150,120), for example, has Picture4 at (135,135). Back, forward and refresh start
  // disabled. Mail, skins and close have no tooltip, so they are given accessible names further
  // down.
  const ButtonDesign buttons[] = {
      {zurueck, 150, 120, 375, 375, "button-back", false, "zurück", Picture4, 135, 135},
      {vor, 600, 120, 375, 375, "button-forward", false, "vor", Picture5, 615, 135},
      {stopb, 1200, 120, 375, 375, "button-stop", true, "stop", Picture6, 1215, 135},
      {aktual, 1800, 120, 375, 375, "button-refresh", false, "aktualisieren", Picture7, 1815, 135},
      {startseite, 2280, 120, 375, 375, "button-home", true, "Startseite", Picture8, 2295, 135},
      {Picture2, 2760, 120, 375, 375, "button-search", true, "suchen", Picture9, 2775, 135},
      {Picture1, 3240, 120, 375, 375, "button-info", true, "Info", Picture10, 3255, 135},
      {mail, 4320, 120, 375, 375, "button-mail", true, "", Picture11, 4335, 135},
      {skins, 9000, 600, 375, 375, "button-skins", true, "", Picture12, 9030, 615},
      {Picture13, 9480, 600, 630, 390, "button-close", true, "", Picture14, 9465, 615},
  };
  for (const auto& b : buttons) {
    place(b.button, b.left, b.top, b.width, b.height, b.picture);
    b.button.setEnabled(b.enabled);
    b.button.setToolTipText(b.tooltip);
    // The pressed picture's name is the released one with "-pressed" appended, as in
    // "button-back-pressed". The c_str pointer stays valid only until this statement ends.
    place(b.pressed, b.pressedLeft, b.pressedTop, b.width, b.height, (std::string(b.picture) + "-pressed").c_str());
    // A pressed image stays hidden until the button is pressed.
    b.pressed.setVisible(false);
  }

  struct BoxDesign {
    TextBox& box;
    Twips left, top, width, height;
    const char* text;
  };
  // Two columns of two boxes each: the byte counts at left 4935 and the connection boxes at 6465.
  // Each starts with its label text.
  const BoxDesign boxes[] = {
      {Text2, 4935, 120, 1530, 210, "empfangene Bytes"},
      {Text3, 4935, 315, 1530, 200, "gesendete Bytes"},
      {Text4, 6465, 120, 1530, 210, "verbunden mit"},
      {Text5, 6465, 315, 1530, 200, ""},
  };
  for (const auto& b : boxes) {
    b.box.Move(b.left, b.top, b.width, b.height);
    b.box.setText(b.text);
    b.box.setBackColor(colors::kBlack);
    b.box.setForeColor(kGreen);
    b.box.setFont(Font{.name = "Terminal", .size = 6.0f, .bold = true, .charset = 255});
  }

  // Command2 lies on BG1, whose top-left corner is the window's, so its place is the same.
  Command2.Move(7995, 120, 150, 412);
  Command2.setCaption("");
  Command2.setGraphical(true);
  Command2.setBackColor(colors::kBlack);

  place(Picture3, 8640, 120, 1560, 360, "logo");
  Picture3.setBorderStyle(BorderStyle::FixedSingle);

  // What a screen reader says where no caption or tooltip says it; the other picture buttons are
  // named by their tooltips.
  mail.setAccessibleName("Email schreiben");
  skins.setAccessibleName("Skins und Info");
  Picture13.setAccessibleName("Beenden");
  Picture3.setAccessibleName("Velmora-Logo");
  Text1.setAccessibleName("Adresse");
  Text2.setAccessibleName("empfangene Bytes");
  Text3.setAccessibleName("gesendete Bytes");
  Text4.setAccessibleName("Verbindungsgeschwindigkeit");
  Text5.setAccessibleName("Übertragungsrate: Durchschnitt und aktuell");
  Command2.setAccessibleName("Statistik zurücksetzen");
}

void Velmora::Form_Load() {
  // Timer3 is enabled first and only then given the sampling period.
  runEveryStep({
      [&] { statistics.loadStep(); },
      [&] { Timer3.setEnabled(true); },
      [&] { Timer3.setInterval(OnlineStatistics::kSamplePeriodMs); },
      [&] { setLeft((app().ScreenWidth() - Width()) / 2); },
      [&] { setTop((app().ScreenHeight() - Height()) / 2); },
      [&] { applyLayout(); },
  });
}

// Closing the main window through its title bar ends the application, so that no invisible
// process stays behind with only the hidden splash window.
void Velmora::closeBoxPressed() {
  // The application ends only when the links allow it; otherwise the window simply stays open.
  if (links_.mayEnd()) app().End();
}

// The release of the close button, after its images have been swapped back (PictureButtons.cpp).
void Velmora::Picture13_MouseUp() {
  // Once the delay runs, the user has already agreed to end.
  if (!Timer2.Enabled() && !links_.mayEnd()) return;
  // The closing sound plays on the splash window's player, not on a player of this window.
  sound::SoundPlayer& player = links_.splashSoundPlayer();
  player.setFileName("end.wav");
  player.Play();
  player.setAutoStart(true);
  // From this point Timer2 counts ticks, and it ends the application on the fifteenth.
  Timer2.setEnabled(true);
}

void Velmora::Timer2_Timer() {
  closeTicks += 1;
  // The test is an equality, so End is called once, on exactly the fifteenth tick.
  if (closeTicks == 15) app().End();
}

}  // namespace velmora::mainwindow
