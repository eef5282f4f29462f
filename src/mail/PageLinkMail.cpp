/*
 * Fills the mail window from a page's mailto: link, but only when no send is running and the user
 * agrees to lose any subject or body already typed. fromPageLink marks the boxes' text as taken
 * from a link.
 */
#include "mail/mailfenster.h"

#include "platform/forms/Application.h"

namespace velmora::mail {

namespace {

constexpr const char* kSendRunning = "Es wird gerade eine Email gesendet.\nDer Email-Link wurde nicht übernommen.";
constexpr const char* kReplaceMessage =
    "Im Mailfenster steht schon eine Nachricht.\nSoll sie durch die Nachricht des Email-Links ersetzt werden?";
constexpr const char* kMoreRecipientsLeftOut = "Weitere Empfänger weggelassen";

}  // namespace

void mailfenster::fillFromPageLink(const MailtoLink& link) {
  Show();
  if (smtp.Sending()) {
    app().MsgBox(kSendRunning);
    return;
  }
  if ((!Text6.Text().empty() || !Text7.Text().empty()) && !app().YesNo(kReplaceMessage))
    return;
  // The recipient's name box would otherwise put the author's name before another address.
  Text4.setText("");
  Text5.setText(link.recipient);
  Text6.setText(link.subject);
  Text7.setText(link.body);
  // The label tells the user that only the first recipient was taken.
  if (link.moreRecipients) Label7.setCaption(kMoreRecipientsLeftOut);
  fromPageLink = true;
}

}  // namespace velmora::mail
