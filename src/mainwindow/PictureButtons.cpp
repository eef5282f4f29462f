#include "mainwindow/Velmora.h"

#include "siteinfo/info.h"

namespace velmora::mainwindow {

using namespace forms;

namespace {

// A picture button is a pair: the button with its released image and, almost exactly over it, the
// pressed image, hidden until a press swaps the two.
void press(PictureBox& button, PictureBox& pressed) {
  button.setVisible(false);
  pressed.setVisible(true);
}

void release(PictureBox& button, PictureBox& pressed) {
  button.setVisible(true);
  pressed.setVisible(false);
}

}  // namespace

void Velmora::connectPictureButtons() {
  struct Wiring {
    PictureBox& button;
    PictureBox& pressed;
    void (Velmora::*releaseAction)();
    void (Velmora::*clickAction)();
  };
  const Wiring wiring[] = {
      {zurueck, Picture4, &Velmora::zurueck_MouseUp, nullptr},
      {vor, Picture5, &Velmora::vor_MouseUp, &Velmora::vor_Click},
      {stopb, Picture6, &Velmora::stopb_MouseUp, &Velmora::stopb_Click},
      {aktual, Picture7, &Velmora::aktual_MouseUp, &Velmora::aktual_Click},
      {startseite, Picture8, &Velmora::startseite_MouseUp, nullptr},
      {Picture2, Picture9, &Velmora::Picture2_MouseUp, nullptr},
      {Picture1, Picture10, &Velmora::Picture1_MouseUp, nullptr},
      {mail, Picture11, &Velmora::mail_MouseUp, nullptr},
      {skins, Picture12, &Velmora::skins_MouseUp, nullptr},
      {Picture13, Picture14, &Velmora::Picture13_MouseUp, nullptr},
  };
  // None of the events looks at the mouse button, the shift state or the pointer position. The
  // release restores the images first, then acts; a failing action leaves the images restored.
  for (const auto& w : wiring) {
    PictureBox* button = &w.button;
    PictureBox* pressed = &w.pressed;
    auto releaseAction = w.releaseAction;
    button->onMouseDown = [button, pressed](const MouseEvent&) { press(*button, *pressed); };
    button->onMouseUp = [this, button, pressed, releaseAction](const MouseEvent&) {
      release(*button, *pressed);
      (this->*releaseAction)();
    };
    if (auto clickAction = w.clickAction) button->onClick = [this, clickAction] { (this->*clickAction)(); };
  }
}

void Velmora::Picture1_MouseUp() {
  siteinfo::info& window = links_.siteInformationWindow();
  window.Show();
  window.Text1.setText(WebBrowser1->LocationName());
  if (window.Text1.Text().empty()) window.Text1.setText(siteinfo::kNoSiteMarker);
}

void Velmora::mail_MouseUp() { links_.showMailWindow(); }

void Velmora::skins_MouseUp() { links_.showAboutWindow(); }

}  // namespace velmora::mainwindow
