#include "mail/SmtpDialogue.h"

#include <exception>

#include "mail/MailSettings.h"
#include "mail/ServerAddress.h"
#include "platform/forms/Application.h"

namespace velmora::mail {

using forms::MousePointer;

namespace {

constexpr const char* kCrLf = "\r\n";

// Ends a wait the same way on every path out of it, a failing step included.
class WaitEnd {
 public:
  WaitEnd(forms::Timer& timer, forms::ProgressBar& bar) : timer_(timer), bar_(bar) {}
  ~WaitEnd() {
    bar_.setValue(0);
    timer_.setEnabled(false);
  }
  WaitEnd(const WaitEnd&) = delete;
  WaitEnd& operator=(const WaitEnd&) = delete;

 private:
  forms::Timer& timer_;
  forms::ProgressBar& bar_;
};

}  // namespace

bool SmtpDialogue::DeliverMail(const MailFields& fields) {
  if (Sending) return false;
  Sending = true;
  c_.window.setMousePointer(MousePointer::Hourglass);
  bool result = false;
  if (c_.Winsock1.State() == net::SocketState::Closed) {
    try {
      result = converse(fields);
    } catch (const std::exception&) {
      result = false;
    }
  }
  Sending = false;
  try {
    c_.Winsock1.Close();
  } catch (const std::exception&) {
  }
  c_.window.setMousePointer(MousePointer::Default);
  return result;
}

bool SmtpDialogue::converse(const MailFields& f) {
  // A line break in a one-line field would end its command or header early and let the rest
  // through as a command of its own; such a mail is refused before anything is sent.
  if (auto field = fieldWithLineBreak(f)) {
    ShowStatus("Zeilenumbruch im Feld " + *field + " nicht erlaubt");
    return false;
  }
  const ServerAddress server = ServerAddress::parse(f.server);
  const std::string senderCommand = "mail from: " + f.senderAddress + kCrLf;
  const std::string recipientCommand = "rcpt to: " + f.recipientAddress + kCrLf;
  const std::string message = messageText(f, std::time(nullptr));
  ReplyText.clear();

  ShowStatus("Verbinde...");
  c_.Winsock1.setLocalPort(0);
  c_.Winsock1.setProtocol(0);
  c_.Winsock1.setRemoteHost(server.host);
  c_.Winsock1.setRemotePort(server.port);
  c_.Winsock1.Connect();
  if (!ExpectReply({"220"})) return false;

  ShowStatus("Verbunden");
  c_.Winsock1.SendData(std::string("HELO ") + kHeloDomain + kCrLf);
  if (!ExpectReply({"250"})) return false;

  ShowStatus("Nachricht Senden");
  c_.Winsock1.SendData(senderCommand);
  if (!ExpectReply({"250"})) return false;
  // One command at a time: the server has offered no pipelining, and strict servers drop a
  // client that sends ahead of their reply.
  c_.Winsock1.SendData(recipientCommand);
  if (!ExpectReply({"250", "251"})) return false;
  c_.Winsock1.SendData(std::string("data") + kCrLf);
  if (!ExpectReply({"354"})) return false;
  c_.Winsock1.SendData(message);
  if (!ExpectReply({"250"})) return false;

  ShowStatus("Trennen");
  c_.Winsock1.SendData(std::string("quit") + kCrLf);
  if (!ExpectReply({"221"})) return false;
  ShowStatus("Nachricht verschickt !");
  return true;
}

bool SmtpDialogue::ExpectReply(std::initializer_list<std::string_view> codes) {
  forms::EventLoop& loop = c_.window.app().loop();
  WaitTicks = 0;
  c_.Timer1.setInterval(200);
  c_.Timer1.setEnabled(true);
  WaitEnd end(c_.Timer1, c_.ProgressBar1);

  auto judge = [&](const Reply& reply) {
    for (std::string_view code : codes)
      if (reply.hasCode(code)) return true;
    ShowStatus("SMTP Error! Falscher Rückgabewert");
    return false;
  };

  for (;;) {
    if (auto reply = ReplyText.take()) return judge(*reply);
    loop.doEvents();
    if (windowGone()) return false;
    // Read on every pass, so a time-out changed during the wait applies at once.
    const basic::Int16 limit = c_.TimeoutSeconds * 5;
    if (WaitTicks > limit) {
      // A reply that arrived during this very pass still counts.
      if (auto reply = ReplyText.take()) return judge(*reply);
      ShowStatus("SMTP Error! Time out");
      return false;
    }
    // Nothing to decide until the next event: sleep in the loop instead of spinning.
    if (!ReplyText.hasCompleteReply()) loop.waitForEvent();
    if (windowGone()) return false;
  }
}

void SmtpDialogue::ShowStatus(const std::string& text) {
  c_.Label7.setCaption(text);
  if (forms::ControlPeer* peer = c_.Label7.peer()) peer->repaintNow();
}

void SmtpDialogue::Timer1_Timer() {
  WaitTicks += 1;
  c_.ProgressBar1.setValue(static_cast<float>(WaitTicks - 1));
  c_.window.app().DoEvents();
}

void SmtpDialogue::Winsock1_DataArrival(std::int32_t /*bytesTotal*/) {
  std::string block;
  c_.Winsock1.GetData(block);
  ReplyText.feed(block);
}

}  // namespace velmora::mail
