/*
 * Builds the borderless black splash window and runs its countdown. Form_Load sets the count to
 * 100, and each timer tick takes off two. Above 10 the label shows the count; at exactly 10 the
 * start sound plays and the label turns to the green online caption; below 1 the window hides,
 * stops its timer and calls the main-window hand-over.
 */
#include "app/Startlogo.h"

#include "platform/basic/Numbers.h"

namespace velmora::app {

using namespace forms;

Startlogo::Startlogo(Application& app, const Services& services, std::function<void()> showMainWindow)
    : Form(app, "Startlogo"),
      Timer1(*this, "Timer1", 1, true),
      Label1(*this, "Label1"),
      mp1(services.makeSoundPlayer(*this, "mp1")),
      showMainWindow_(std::move(showMainWindow)) {
  setCaption("");
  setBorderStyle(BorderStyle::None);
  setBackColor(colors::kBlack);
  setClientSize(3765, 3765);
  setCentredAtFirstShow(true);
  setPicture("splash");
  setIcon("app-icon");

  Label1.setCaption("Label1");
  Label1.Move(997, 2865, 1770, 360);
  Label1.setAlignment(Alignment::Center);
  Label1.setTransparent(true);
  Label1.setForeColor(colors::kBlue);
  Label1.setFont(Font{.name = "Arial", .size = 8.25f, .bold = true, .italic = true});

  Timer1.onTimer = [this] { Timer1_Timer(); };
}

void Startlogo::Form_Load() { countdown = 100; }

void Startlogo::Timer1_Timer() {
  countdown -= 2;
  if (countdown < 1) {
    setVisible(false);
    // The count stops at the hand-over, so it never leaves its range and a main window closed
    // later is not brought back by a late tick.
    Timer1.setEnabled(false);
    showMainWindow_();
  }
  if (countdown > 10) Label1.setCaption(basic::decimalText(countdown));
  // With steps of 2 from 100, the count is exactly 10 on the 45th tick, five ticks before the
  // hand-over at 0.
  if (countdown == 10) {
    mp1->setFileName("online1.wav");
    mp1->setAutoStart(true);
    mp1->Play();
    Label1.setFontSize(15);
    Label1.setFontBold(false);
    Label1.setForeColor(colors::kOnlineGreen);
    Label1.setCaption("-=ONLINE=-");
  }
}

}  // namespace velmora::app
