// The mail window filled from a page's mailto: link, headless: the manual loop, a recording
// toolkit, and a scripted socket with a scripted server behind it. The window, its send and the
// message text are real.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mail/MailSettings.h"
#include "mail/MailWindowFixture.h"
#include "mail/MailtoLink.h"

namespace velmora::mail::test {
namespace {

const std::string kSentBox = "Velmora|Email erfolgreich verschickt";

class PageLinkMailTest : public MailWindowTest {
 protected:
  PageLinkMailTest() {
    app.setChoiceHandler([this](const std::string& text, const std::vector<std::string>& answers, int defaultAnswer) {
      questions.push_back(text);
      EXPECT_EQ(answers, (std::vector<std::string>{"Ja", "Nein"}));
      EXPECT_EQ(defaultAnswer, 1);
      return answer;
    });
  }
  // Fills the window from the link as the page's handler does, and lets the server answer its socket.
  mailfenster& fill(const std::string& address) {
    mailfenster& w = mail.get();
    if (!attached) server.attach(*sockets.back());
    attached = true;
    w.fillFromPageLink(*parseMailtoLink(address));
    return w;
  }

  std::vector<std::string> questions;
  int answer = 1;
  bool attached = false;
};

TEST_F(PageLinkMailTest, TheLinkFillsRecipientSubjectAndBodyAndTheSenderKeepsItsBoxes) {
  mailfenster& w = fill("mailto:j%C3%BCrgen@example.org?subject=Gr%C3%BC%C3%9Fe&body=Zeile%201%0AZeile%202");
  EXPECT_TRUE(w.Visible());
  EXPECT_EQ(w.Text1.Text(), kDefaultServer);
  EXPECT_EQ(w.Text2.Text(), "Dein Name");
  EXPECT_EQ(w.Text3.Text(), kPlaceholderSender);
  EXPECT_EQ(w.Text4.Text(), "");
  EXPECT_EQ(w.Text5.Text(), "jürgen@example.org");
  EXPECT_EQ(w.Text6.Text(), "Grüße");
  EXPECT_EQ(w.Text7.Text(), "Zeile 1\r\nZeile 2");
  EXPECT_EQ(w.Label7.Caption(), "Status");
  // Nothing goes out until the user presses the send button.
  EXPECT_EQ(socket().connects, std::vector<std::string>{});
  EXPECT_EQ(messageBoxes, std::vector<std::string>{});
}

TEST_F(PageLinkMailTest, FurtherRecipientsAreLeftOutAndTheStatusLineSaysSo) {
  mailfenster& w = fill("mailto:a@example.org,b@example.org?cc=c@example.org&bcc=d@example.org");
  EXPECT_EQ(w.Text5.Text(), "a@example.org");
  EXPECT_EQ(w.Label7.Caption(), "Weitere Empfänger weggelassen");
}

TEST_F(PageLinkMailTest, ASendFromALinkClosesOnlyTheMailWindowAndCarriesHeaderAttemptsAsText) {
  mailfenster& w = fill("mailto:a@example.org?subject=Hi%0D%0ABcc:%20evil@example.org"
                        "&body=Hallo%0D%0A%0D%0ABcc:%20evil@example.org");
  w.Text1.userEdited("127.0.0.1:2525");
  // The window and its socket are gone after the send: the server keeps what it got.
  std::vector<std::string> sends;
  server.onCommand = [&sends](const std::string& text) { sends.push_back(text); };
  w.Command1.userPushed();
  ASSERT_EQ(sends.size(), 6u);
  EXPECT_EQ(sends[2], "rcpt to: a@example.org\r\n");
  const std::string& message = sends[4];
  const std::string headers = message.substr(0, message.find("\r\n\r\n") + 2);
  EXPECT_NE(headers.find("\r\nTo:  <a@example.org>\r\nSubject: Hi  Bcc: evil@example.org\r\n"), std::string::npos)
      << headers;
  EXPECT_EQ(headers.find("\r\nBcc:"), std::string::npos) << headers;
  EXPECT_NE(message.find("\r\n\r\nHallo\r\n\r\nBcc: evil@example.org\r\n"), std::string::npos) << message;
  EXPECT_EQ(messageBoxes, std::vector<std::string>{kSentBox});
  EXPECT_EQ(endCalls, 0);
  EXPECT_FALSE(mail.exists());
}

TEST_F(PageLinkMailTest, TheMailButtonsWindowStillEndsTheProgramAfterASend) {
  mailfenster& w = open();
  w.Text1.userEdited("127.0.0.1:2525");
  w.Command1.userPushed();
  EXPECT_EQ(messageBoxes, std::vector<std::string>{kSentBox});
  EXPECT_EQ(endCalls, 1);
}

TEST_F(PageLinkMailTest, AMessageAlreadyWrittenIsReplacedOnlyWhenTheUserSaysYes) {
  mailfenster& w = open();
  attached = true;
  w.Text6.userEdited("Mein Thema");
  w.Text7.userEdited("Mein Text");
  fill("mailto:a@example.org?subject=Neu&body=Neuer%20Text");
  EXPECT_EQ(questions, std::vector<std::string>{"Im Mailfenster steht schon eine Nachricht.\n"
                                                "Soll sie durch die Nachricht des Email-Links ersetzt werden?"});
  EXPECT_EQ(w.Text5.Text(), kAuthorAddress);
  EXPECT_EQ(w.Text6.Text(), "Mein Thema");
  EXPECT_EQ(w.Text7.Text(), "Mein Text");
  EXPECT_FALSE(w.fromPageLink);

  answer = 0;
  fill("mailto:a@example.org?subject=Neu&body=Neuer%20Text");
  EXPECT_EQ(w.Text5.Text(), "a@example.org");
  EXPECT_EQ(w.Text6.Text(), "Neu");
  EXPECT_EQ(w.Text7.Text(), "Neuer Text");
  EXPECT_TRUE(w.fromPageLink);
}

TEST_F(PageLinkMailTest, ALinkDuringASendChangesNothingAndSaysWhy) {
  server.script = standardDialogue();
  server.script.at(2).delayMs = 5000;
  mailfenster& w = open();
  attached = true;
  w.Text1.userEdited("127.0.0.1:2525");
  w.Text6.userEdited("Unterwegs");
  at(1000, [this] { fill("mailto:a@example.org?subject=Neu"); });
  w.Command1.userPushed();
  EXPECT_EQ(messageBoxes, (std::vector<std::string>{
                              "Velmora|Es wird gerade eine Email gesendet.\nDer Email-Link wurde nicht übernommen.",
                              kSentBox}));
  EXPECT_EQ(socket().sends.at(2), "rcpt to: " + std::string(kAuthorAddress) + "\r\n");
  EXPECT_EQ(questions, std::vector<std::string>{});
  // The send was the mail button's: it ends the program as the design says.
  EXPECT_EQ(endCalls, 1);
}

}  // namespace
}  // namespace velmora::mail::test
