/*
 * Builds the About window's controls in code, then connects their events to handlers. The handlers
 * switch between the skin and contact panels, swap the two mail labels under the pointer, and pass
 * work to the system information launcher, the mail helper and the background chooser. Form_Load
 * replaces the design caption and title with the application's title. The window keeps only
 * references to the services bundle and the chooser, so both must outlive it.
 */
#include "about/frmAbout.h"

#include <initializer_list>

#include "about/AuthorContact.h"
#include "about/SendeeMail.h"
#include "about/SysInfoLauncher.h"
#include "platform/forms/Application.h"

namespace velmora::about {

using namespace forms;

namespace {

using namespace forms::colors;

// Every heading font uses the same family and differs only in size, bold and underline.
Font comic(float size, bool bold = false, bool underline = false) {
  return Font{.name = "Comic Sans MS", .size = size, .bold = bold, .underline = underline};
}

void label(Label& l, const char* caption, Twips left, Twips top, Twips width, Twips height, Color fore,
           const Font& font, Alignment alignment = Alignment::Left) {
  l.Move(left, top, width, height);
  l.setCaption(caption);
  l.setTransparent(true);
  l.setForeColor(fore);
  l.setFont(font);
  l.setAlignment(alignment);
}

void button(CommandButton& b, const char* caption, Twips left, Twips top, Twips width, Twips height, Color face) {
  b.Move(left, top, width, height);
  b.setCaption(caption);
  b.setGraphical(true);
  b.setBackColor(face);
}

}  // namespace

// Controls are built in the same order as they are declared, which the header gives as the
// stacking order. Controls given &Frame1 or &Frame3 are children of that panel, and so is Frame2.
frmAbout::frmAbout(Application& app, const Services& services, BackgroundChooser& backgrounds)
    : Form(app, "frmAbout"),
      Line1_1(*this, "Line1(1)"),
      Line1_0(*this, "Line1(0)"),
      lblVersion(*this, "lblVersion"),
      lblTitle(*this, "lblTitle"),
      Label1(*this, "Label1"),
      Frame3(*this, "Frame3"),
      Label4(*this, "Label4", &Frame3),
      Label5(*this, "Label5", &Frame3),
      Label7(*this, "Label7", &Frame3),
      Label8(*this, "Label8", &Frame3),
      Label9(*this, "Label9", &Frame3),
      Frame1(*this, "Frame1"),
      Label2(*this, "Label2", &Frame1),
      Label3(*this, "Label3", &Frame1),
      Label10(*this, "Label10", &Frame1),
      Label11(*this, "Label11", &Frame1),
      Label12(*this, "Label12", &Frame1),
      Label13(*this, "Label13", &Frame1),
      Label14(*this, "Label14", &Frame1),
      Frame2(*this, "Frame2", &Frame1),
      Option1(*this, "Option1", &Frame1),
      Option2(*this, "Option2", &Frame1),
      Option3(*this, "Option3", &Frame1),
      Option4(*this, "Option4", &Frame1),
      Option5(*this, "Option5", &Frame1),
      cmdSysInfo(*this, "cmdSysInfo"),
      picIcon(*this, "picIcon"),
      Command1(*this, "Command1"),
      Command2(*this, "Command2"),
      cmdOK(*this, "cmdOK"),
      services_(services),
      backgrounds_(backgrounds) {
  // initialiseControls runs before connectHandlers, so the whole setup happens while no handler is
  // attached.
  initialiseControls();
  connectHandlers();
}

void frmAbout::initialiseControls() {
  setCaption("Velmora Info & Skin Browser");  // replaced at load
  setBorderStyle(BorderStyle::FixedDialog);
  setClientSize(5760, 3555);
  // Not centred: the window opens with its client area at a fixed place on the screen.
  setPlacedByClientArea(true);
  setLeft(2340);
  setTop(1935);
  setBackColor(colors::kBlack);
  setPicture("dark-pattern");
  setIcon("app-icon");

  // --- on the window ---
  button(cmdOK, "OK", 4320, 2925, 1260, 345, kLightGreen);
  // OK is both the default and the cancel button, so it answers both Enter and Escape and closes
  // the window through cmdOK_Click.
  cmdOK.setDefault(true);
  cmdOK.setCancel(true);
  // Command2 and Command1 share one rectangle at 4320, 2445, and only one of them is visible at a
  // time. Command2 starts hidden, so the skin panel is the one that shows first.
  button(Command2, "Skin-Browser", 4320, 2445, 1245, 345, kGreen);
  Command2.setVisible(false);
  button(Command1, "Contact...", 4320, 2445, 1245, 345, kGreen);
  picIcon.Move(240, 240, 480, 480);
  picIcon.setPicture("app-icon");
  picIcon.setBackColor(colors::kBlack);
  picIcon.setBorderStyle(BorderStyle::None);
  button(cmdSysInfo, "&System Info...", 4320, 1965, 1245, 345, kMidGreen);
  // Frame1 and Frame3 share colours, font and their top-left corner at 120, 1695. Frame3 stays
  // hidden until Command1 is pressed.
  for (Frame* f : {&Frame1, &Frame3}) {
    f->setBackColor(colors::kBlack);
    f->setForeColor(kGreen);
    f->setFont(comic(9.75f, true));
  }
  Frame1.Move(120, 1695, 5535, 1695);
  Frame1.setCaption("Skin-Browser");
  Frame3.Move(120, 1695, 4095, 1695);
  Frame3.setCaption("Contact");
  Frame3.setVisible(false);
  label(Label1, "Version:  1.4", 1080, 1080, 3885, 345, kGreen, comic(14.25f));
  label(lblTitle, "Velmora", 1050, 120, 3885, 600, kGreen, comic(20.25f, false, true));
  label(lblVersion, "by Orvanek", 1080, 720, 3885, 345, kGreen, comic(9.75f));
  // Line1_1 lies below Line1_0 and is 15 twips longer (5684 against 5669), so the grey line's end
  // shows past the white one along y 1560.
  Line1_0.setEnds(120, 1560, 5669, 1560);
  Line1_0.setBorderColor(colors::kWhite);
  Line1_0.setBorderWidth(2);
  // Drawn inside-solid; at one pixel wide that is the same as solid.
  Line1_1.setEnds(120, 1560, 5684, 1560);
  Line1_1.setBorderColor(kGrey);
  Line1_1.setBorderWidth(1);

  // --- the skin panel ---
  OptionButton* options[] = {&Option1, &Option2, &Option3, &Option4, &Option5};
  Label* optionLabels[] = {&Label10, &Label11, &Label12, &Label13, &Label14};
  const Twips optionLeft[] = {465, 1200, 1920, 2640, 3360};
  const Twips labelLeft[] = {360, 1080, 1800, 2520, 3240};
  const char* labelCaption[] = {"BG 1", "BG 2", "BG 3", "BG 4", "BG 5"};
  const Font arial{"Arial", 8.25f, true, false, false, 0};
  for (int i = 0; i < 5; ++i) {
    // The caption lies beyond the control's width: only the round mark shows.
    options[i]->Move(optionLeft[i], 1080, 225, 225);
    options[i]->setCaption("Option" + std::to_string(i + 1));
    options[i]->setBackColor(colors::kBlack);
    options[i]->setForeColor(kYellow);
    label(*optionLabels[i], labelCaption[i], labelLeft[i], 1320, 375, 255, kGreen, arial, Alignment::Center);
  }
  Frame2.Move(4080, 45, 1455, 1650);
  Frame2.setCaption("");
  Frame2.setBackColor(colors::kBlack);
  // The warning text uses the platform's default font instead of the heading family. Label2 takes
  // a copy of that font and changes only the underline.
  const Font sansSerif = defaultFont();
  label(Label3,
        "Make sure that the five JPG files \"BGImage1.jpg\" to \"BGImage5.jpg\" exist in the same folder as "
        "the exe file. Otherwise the application will collapse.",
        120, 450, 3855, 615, kRed, sansSerif, Alignment::Center);
  Font underlined = sansSerif;
  underlined.underline = true;
  label(Label2, "ATTENTION!", 120, 240, 3855, 255, kRed, underlined);

  // --- the contact panel ---
  label(Label9, "mail", 1830, 1080, 855, 495, kRed, comic(15.75f, true), Alignment::Center);
  Label9.setVisible(false);
  label(Label8, "mail", 1920, 1200, 615, 255, kLightGreen, comic(9.75f, true), Alignment::Center);
  label(Label7, "or you can send a", 120, 1200, 3855, 255, kGreen, comic(9.75f, true));
  // The temporary string, and so its c_str pointer, stays valid until the end of this full
  // expression, which covers the whole call.
  label(Label5, (std::string("My ICQ UIN: -+> ") + kAuthorIcqNumber + " <+-").c_str(), 120, 720, 3855, 375, kGreen,
        comic(9.75f, true));
  label(Label4, "Wanna contact me?", 120, 240, 3855, 375, kGreen, comic(9.75f, true));

  // Each option mark is named by the label beneath it; the small mail link opens the large one
  // under the pointer, which a screen reader's click reaches the same way.
  for (int i = 0; i < 5; ++i) options[i]->setAccessibleLabel(*optionLabels[i]);
  Label8.setAccessibleRole(AccessibleRole::Link);

  // The tab order runs OK, icon, System Info, the two panel buttons, then the five option marks.
  int tab = 0;
  for (Control* c : std::initializer_list<Control*>{&cmdOK, &picIcon, &cmdSysInfo, &Command1, &Command2, &Option1,
                                                    &Option2, &Option3, &Option4, &Option5})
    c->setTabIndex(tab++);
}

void frmAbout::connectHandlers() {
  cmdOK.onClick = [this] { cmdOK_Click(); };
  cmdSysInfo.onClick = [this] { cmdSysInfo_Click(); };
  Command1.onClick = [this] { Command1_Click(); };
  Command2.onClick = [this] { Command2_Click(); };
  // The move handlers take no notice of buttons, shift state or position.
  Label8.onMouseMove = [this](const MouseEvent&) { Label8_MouseMove(); };
  for (Control* c : std::initializer_list<Control*>{&Frame3, &Label4, &Label5, &Label7})
    c->onMouseMove = [this](const MouseEvent&) { restoreMailLink(); };
  Label9.onClick = [this] { Label9_Click(); };
  OptionButton* options[] = {&Option1, &Option2, &Option3, &Option4, &Option5};
  // i is captured by value, so each option passes its own number from 1 to 5, the range that
  // showBackground takes.
  for (int i = 0; i < 5; ++i) options[i]->onClick = [this, i] { Option_Click(i + 1); };
}

void frmAbout::Form_Load() {
  // The title comes from the application at each load and overwrites the design caption set in
  // initialiseControls.
  setCaption("About " + app().title());
  lblTitle.setCaption(app().title());
  cmdOK.SetFocus();
}

void frmAbout::cmdOK_Click() { Unload(); }

// The registry and shell come from the services bundle held by reference, and StartSysInfo reports
// any failure itself.
void frmAbout::cmdSysInfo_Click() { StartSysInfo(app(), services_.registry, services_.shell); }

// Switches to the contact panel: it hides the skin panel, its warning, the option marks and their
// labels, and shows Frame3 and Command2 where Command1 was. Command2_Click undoes exactly these
// steps.
void frmAbout::Command1_Click() {
  Label2.setVisible(false);
  Label3.setVisible(false);
  Command2.setVisible(true);
  Command1.setVisible(false);
  Frame3.setVisible(true);
  Frame1.setVisible(false);
  for (Label* l : {&Label10, &Label11, &Label12, &Label13, &Label14}) l->setVisible(false);
  for (OptionButton* o : {&Option1, &Option2, &Option3, &Option4, &Option5}) o->setVisible(false);
}

void frmAbout::Command2_Click() {
  Label2.setVisible(true);
  Label3.setVisible(true);
  Command2.setVisible(false);
  Command1.setVisible(true);
  Frame3.setVisible(false);
  Frame1.setVisible(true);
  for (Label* l : {&Label10, &Label11, &Label12, &Label13, &Label14}) l->setVisible(true);
  for (OptionButton* o : {&Option1, &Option2, &Option3, &Option4, &Option5}) o->setVisible(true);
}

void frmAbout::Label8_MouseMove() {
  Label8.setVisible(false);
  Label9.setVisible(true);
}

void frmAbout::restoreMailLink() {
  Label9.setVisible(false);
  Label8.setVisible(true);
}

// The subject is fixed and the body is empty, yet the built address still carries an empty Body
// field.
void frmAbout::Label9_Click() { SendeeMail(services_.shell, kAuthorEmail, "Velmora", ""); }

void frmAbout::Option_Click(int n) { backgrounds_.showBackground(n); }

}  // namespace velmora::about
