/*
 * Builds the mail window, lays out its controls with three small helpers and passes the socket,
 * timer, progress bar, status line and time-out to an SmtpDialogue that performs the send. The
 * constructor wires the event handlers last. Form_Load fills the default sender fields and sizes
 * the progress bar from the time-out. Command1_Click runs one send through the dialogue and
 * reports its result only if the window still exists afterwards.
 */
#include "mail/mailfenster.h"

#include "mail/MailSettings.h"
#include "platform/basic/Numbers.h"
#include "platform/basic/RuntimeError.h"
#include "platform/forms/Application.h"

namespace velmora::mail {

using namespace forms;

namespace {

using colors::kBlue;
using colors::kGreen;

// Sets a caption strip's text, black lettering on the given background, and its place and size in
// twips.
void strip(Label& label, const char* caption, Color back, Twips l, Twips t, Twips w, Twips h) {
  label.setCaption(caption);
  label.setForeColor(colors::kBlack);
  label.setBackColor(back);
  label.Move(l, t, w, h);
}

// Sets a text box's colours, its place in the tab order and its bounds.
void box(TextBox& text, Color fore, Color back, int tabIndex, Twips l, Twips t, Twips w, Twips h) {
  text.setForeColor(fore);
  text.setBackColor(back);
  text.setTabIndex(tabIndex);
  text.Move(l, t, w, h);
}

// A frame in the window's scheme: black ground, green caption.
void frame(Frame& f, const char* caption, Twips l, Twips t, Twips w, Twips h) {
  f.setCaption(caption);
  f.setBackColor(colors::kBlack);
  f.setForeColor(kGreen);
  f.Move(l, t, w, h);
}

}  // namespace

// The dialogue takes the shared password store when the services hold one, else ownPasswords_,
// which is declared before smtp and so is built before the dialogue keeps a reference to it.
mailfenster::mailfenster(Application& app, const Services& services)
    : Form(app, "mailfenster"),
      Frame1(*this, "Frame1"),
      Label1(*this, "Label1", &Frame1),
      Text1(*this, "Text1", &Frame1),
      Label2(*this, "Label2", &Frame1),
      Text2(*this, "Text2", &Frame1),
      Label3(*this, "Label3", &Frame1),
      Text3(*this, "Text3", &Frame1),
      Frame2(*this, "Frame2"),
      Label4(*this, "Label4", &Frame2),
      Text4(*this, "Text4", &Frame2),
      Label5(*this, "Label5", &Frame2),
      Text5(*this, "Text5", &Frame2),
      Frame3(*this, "Frame3"),
      Label6(*this, "Label6", &Frame3),
      Text6(*this, "Text6", &Frame3),
      Text7(*this, "Text7", &Frame3),
      Command1(*this, "Command1", &Frame3),
      ProgressBar1(*this, "ProgressBar1", &Frame3),
      Text8(*this, "Text8", &Frame3),
      Timer1(*this, "Timer1", 0, true),
      Label7(*this, "Label7"),
      Winsock1(services.makeTcpSocket(*this, "Winsock1")),
      smtp(SmtpDialogue::Controls{*this, *Winsock1, Timer1, ProgressBar1, Label7, TimeoutSeconds,
                                  services.passwords ? *services.passwords : ownPasswords_}) {
  setCaption("Velmora Mailplugin");
  setBorderStyle(BorderStyle::FixedToolWindow);
  setCentredAtFirstShow(true);
  setClientSize(6975, 5190);
  setBackColor(colors::kBlack);
  setIcon("mail-icon");

  frame(Frame1, "Sender", 0, 0, 3375, 1575);
  strip(Label1, "SMTP", kGreen, 120, 240, 2775, 285);
  box(Text1, kBlue, colors::kBlack, 0, 960, 240, 2295, 285);
  strip(Label2, "Name", kGreen, 120, 840, 2775, 285);
  box(Text2, kBlue, colors::kBlack, 1, 960, 840, 2295, 285);
  strip(Label3, "Email", kGreen, 120, 1200, 2775, 285);
  box(Text3, kBlue, colors::kBlack, 2, 960, 1200, 2295, 285);

  // Frame2 starts 480 twips down, below the status line, which runs from 120 to 375 (120 + 255) in
  // the same column.
  frame(Frame2, "Empfänger", 3480, 480, 3495, 1095);
  strip(Label4, "Name", kBlue, 120, 240, 3135, 285);
  box(Text4, kGreen, colors::kBlack, 3, 960, 240, 2415, 285);
  // The recipient boxes start filled with the author's name and address.
  Text4.setText("Orvanek");
  strip(Label5, "Email", kBlue, 120, 600, 3135, 285);
  box(Text5, kGreen, colors::kBlack, 4, 960, 600, 2415, 285);
  Text5.setText(kAuthorAddress);

  // The frame reaches from -30 to 7070 (-30 + 7100), which is 30 twips past the left edge and 95
  // past the right edge of the 6975-wide client area.
  frame(Frame3, "", -30, 1560, 7100, 3700);
  strip(Label6, "Thema", kGreen, 135, 240, 6735, 285);
  box(Text6, kGreen, colors::kBlack, 5, 975, 240, 5895, 285);
  box(Text7, kGreen, colors::kBlack, 6, 120, 600, 6735, 2535);
  Text7.setMultiLine(true);
  Text7.setVerticalScrollBar(true);
  Command1.setCaption("Email &Senden");
  Command1.setGraphical(true);
  Command1.setFont(Font{.name = "Arial", .size = 8.25f});
  // Tab order runs through the boxes at 0 to 6, then the time-out box at 7, then this button at 9.
  Command1.setTabIndex(9);
  Command1.Move(135, 3240, 1695, 285);
  ProgressBar1.Move(1935, 3240, 4335, 285);
  box(Text8, colors::kBlack, kGreen, 7, 6375, 3240, 495, 285);
  Text8.setText("20");

  Label7.setCaption("Status");
  Label7.setForeColor(kGreen);
  Label7.setBackColor(colors::kBlack);
  Label7.Move(3480, 120, 3495, 255);

  // What a screen reader says: each box by the strip behind it, the status line as it changes.
  Text1.setAccessibleLabel(Label1);
  Text2.setAccessibleLabel(Label2);
  Text3.setAccessibleLabel(Label3);
  Text4.setAccessibleLabel(Label4);
  Text5.setAccessibleLabel(Label5);
  Text6.setAccessibleLabel(Label6);
  Text7.setAccessibleName("Nachricht");
  Text8.setAccessibleName("Zeitlimit in Sekunden");
  ProgressBar1.setAccessibleName("Sendefortschritt");
  Label7.setAccessibleRole(AccessibleRole::StatusLine);

  // The design texts above are not changes; the handlers are connected only now.
  Text8.onChange = [this] { Text8_Change(); };
  Command1.onClick = [this] { Command1_Click(); };
  Timer1.onTimer = [this] { smtp.Timer1_Timer(); };
  Winsock1->onDataArrival = [this](std::int32_t bytesTotal) { smtp.Winsock1_DataArrival(bytesTotal); };
  Winsock1->onError = [this](net::SocketError number, const std::string& description) {
    smtp.Winsock1_Error(number, description);
  };
  Winsock1->onClose = [this] { smtp.Winsock1_Close(); };
  Winsock1->onTlsReady = [this](net::TlsFailure failure, const std::string& description) {
    smtp.Winsock1_TlsReady(failure, description);
  };
}

void mailfenster::Form_Load() {
  TimeoutSeconds = 20;
  Text1.setText(kDefaultServer);
  Text2.setText("Dein Name");
  Text3.setText(kPlaceholderSender);
  Text8.setText(basic::decimalText(TimeoutSeconds));
  ProgressBar1.setMin(0);
  ProgressBar1.setValue(0);
  // The bar counts wait ticks of 200 ms, five to a second, so a 20-second time-out gives a maximum
  // of 100.
  ProgressBar1.setMax(static_cast<float>(TimeoutSeconds * 5));
  // Typing replaces the server name at once.
  Text1.setSelStart(0);
  Text1.setSelLength(Text1.length());
}

void mailfenster::Text8_Change() {
  // Rounding comes before the range check, so the check judges the very value that is stored.
  const double seconds = basic::roundHalfEven(basic::val(Text8.Text()));
  // A value the 16-bit time-out cannot hold fails this change and leaves the time-out as it was.
  if (seconds < basic::Int16::min() || seconds > basic::Int16::max()) throw basic::OverflowError();
  TimeoutSeconds = static_cast<int>(seconds);
}

void mailfenster::Command1_Click() {
  if (smtp.Sending()) {
    // Pressed again inside the wait of a running send.
    app().MsgBox("Letzte EMail wird noch gesendet !");
    // Ends the whole application instead of starting a second send on the socket the running one
    // still uses.
    app().End();
    return;
  }
  // The boxes go in as server, sender name, sender address, recipient name, recipient address,
  // subject and body; DeliverMail reports any failure only through its result.
  const bool sent = smtp.DeliverMail(MailFields{Text1.Text(), Text2.Text(), Text3.Text(), Text4.Text(),
                                                Text5.Text(), Text6.Text(), Text7.Text()});
  // Closed during the send (or the application ended): there is no window left to report to.
  if (!timersLive()) return;
  if (!sent) {
    app().MsgBox("Fehler beim Versenden aufgetreten");
    return;
  }
  app().MsgBox("Email erfolgreich verschickt");
  if (fromPageLink)
    Unload();
  else
    app().End();
}

}  // namespace velmora::mail
