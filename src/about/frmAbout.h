#pragma once

#include "about/BackgroundChooser.h"
#include "platform/Services.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/Form.h"
#include "platform/forms/Frame.h"
#include "platform/forms/Label.h"
#include "platform/forms/Line.h"
#include "platform/forms/OptionButton.h"
#include "platform/forms/PictureBox.h"

namespace velmora::about {

// The About window: title, version and author, and the skin chooser for the main window's five
// backgrounds. Its lower half holds either the skin panel or the contact panel with the mail link
// to the author; a button starts the system information tool. The window keeps no state besides
// its controls: every loading starts from the design.
class frmAbout : public forms::Form {
 public:
  frmAbout(forms::Application& app, const Services& services, BackgroundChooser& backgrounds);
  // The bundle is kept by reference, so it cannot be a temporary.
  frmAbout(forms::Application& app, Services&& services, BackgroundChooser& backgrounds) = delete;

  // Members are declared from the bottom of the stacking order upwards; a panel's controls follow
  // their panel, so they lie above it and below whatever lies above the panel.
  forms::Line Line1_1;  // Line1, index 1
  forms::Line Line1_0;  // Line1, index 0
  forms::Label lblVersion;
  forms::Label lblTitle;
  forms::Label Label1;
  forms::Frame Frame3;  // the contact panel
  forms::Label Label4, Label5, Label7, Label8, Label9;
  forms::Frame Frame1;  // the skin panel
  forms::Label Label2, Label3;
  forms::Label Label10, Label11, Label12, Label13, Label14;
  forms::Frame Frame2;
  forms::OptionButton Option1, Option2, Option3, Option4, Option5;
  forms::CommandButton cmdSysInfo;
  forms::PictureBox picIcon;
  forms::CommandButton Command1;
  forms::CommandButton Command2;
  forms::CommandButton cmdOK;

  void Form_Load() override;
  void cmdOK_Click();
  void cmdSysInfo_Click();
  void Command1_Click();  // shows the contact panel
  void Command2_Click();  // shows the skin panel
  void Label8_MouseMove();
  void restoreMailLink();  // Frame3_MouseMove, Label4_MouseMove, Label5_MouseMove, Label7_MouseMove
  void Label9_Click();
  void Option_Click(int n);  // Option1_Click to Option5_Click

 private:
  void initialiseControls();
  void connectHandlers();

  const Services& services_;
  BackgroundChooser& backgrounds_;
};

}  // namespace velmora::about
