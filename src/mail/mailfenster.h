#pragma once

#include <memory>

#include "mail/MailtoLink.h"
#include "mail/SmtpDialogue.h"
#include "platform/Services.h"
#include "platform/basic/Int16.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/Form.h"
#include "platform/forms/Frame.h"
#include "platform/forms/Label.h"
#include "platform/forms/ProgressBar.h"
#include "platform/forms/TextBox.h"
#include "platform/forms/Timer.h"
#include "platform/net/TcpSocket.h"

namespace velmora::mail {

// The mail plugin: composes one plain-text message and sends it over SMTP. Its fields come filled
// for a message to the program's author. A successful send ends the whole application, unless the
// message came from a page's mailto: link.
class mailfenster : public forms::Form {
 public:
  mailfenster(forms::Application& app, const Services& services);

  // Declared bottom of the stacking order first: each caption strip lies under its box.
  forms::Frame Frame1;
  forms::Label Label1;
  forms::TextBox Text1;
  forms::Label Label2;
  forms::TextBox Text2;
  forms::Label Label3;
  forms::TextBox Text3;
  forms::Frame Frame2;
  forms::Label Label4;
  forms::TextBox Text4;
  forms::Label Label5;
  forms::TextBox Text5;
  forms::Frame Frame3;
  forms::Label Label6;
  forms::TextBox Text6;
  forms::TextBox Text7;
  forms::CommandButton Command1;
  forms::ProgressBar ProgressBar1;
  forms::TextBox Text8;
  forms::Timer Timer1;
  forms::Label Label7;
  std::unique_ptr<net::TcpSocket> Winsock1;

  basic::Int16 TimeoutSeconds;

 private:
  // The window's own passwords, for a run without a shared store.
  secrets::PasswordStore ownPasswords_;

 public:
  // The send itself, with Sending, WaitTicks and the replies received.
  SmtpDialogue smtp;

  void Form_Load() override;
  void Text8_Change();
  void Command1_Click();

  // --- a page's mailto: link (PageLinkMail.cpp) ---
  // Shows the window with the link's recipient, subject and body in their boxes, as if the user had
  // typed them; nothing is sent until the user presses the send button. While a send runs, or when
  // the user keeps a message already written, the boxes stay as they are.
  void fillFromPageLink(const MailtoLink& link);
  // Set once the boxes hold a page's link: a successful send then closes only this window, and the
  // browser and its page stay.
  bool fromPageLink = false;
};

}  // namespace velmora::mail
