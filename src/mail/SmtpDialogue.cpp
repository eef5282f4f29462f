#include "mail/SmtpDialogue.h"

#include <exception>

#include "mail/MailSettings.h"
#include "mail/ServerAddress.h"
#include "platform/forms/Application.h"

namespace velmora::mail {

using forms::MousePointer;

namespace {

constexpr const char* kCrLf = "\r\n";
constexpr const char* kTimeOut = "SMTP Error! Time out";
constexpr const char* kWrongReply = "SMTP Error! Falscher Rückgabewert";
constexpr const char* kConnectionClosed = "SMTP Error! Verbindung getrennt";

// What the status line says when the socket reports a failure.
std::string failureStatus(net::SocketError number) {
  switch (number) {
    case net::SocketError::ConnectionRefused: return "SMTP Error! Verbindung abgelehnt";
    case net::SocketError::HostNotFound: return "SMTP Error! Server nicht gefunden";
    case net::SocketError::HostUnreachable:
    case net::SocketError::NetworkUnreachable:
    case net::SocketError::TimedOut: return "SMTP Error! Server nicht erreichbar";
    case net::SocketError::ConnectionReset:
    case net::SocketError::ConnectionAborted: return kConnectionClosed;
  }
  return kConnectionClosed;
}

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
  if (sending_) return false;
  sending_ = true;
  c_.window.setMousePointer(MousePointer::Hourglass);
  bool result = false;
  if (c_.Winsock1.State() == net::SocketState::Closed) {
    try {
      result = converse(fields);
    } catch (const std::exception&) {
      result = false;
    }
  }
  sending_ = false;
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
  ServerAddress server;
  try {
    server = ServerAddress::parse(f.server);
  } catch (const ServerTextError& e) {
    ShowStatus(e.what());
    return false;
  }
  const std::string senderCommand = "mail from: " + f.senderAddress + kCrLf;
  const std::string recipientCommand = "rcpt to: " + f.recipientAddress + kCrLf;
  const std::string message = messageText(f, std::time(nullptr));
  replyText_.clear();
  connectionLost_.clear();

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
  waitTicks_ = 0;
  c_.Timer1.setInterval(200);
  c_.Timer1.setEnabled(true);
  WaitEnd end(c_.Timer1, c_.ProgressBar1);

  // Read on every check, so a time-out changed during the wait applies at once. What arrived in
  // the pass that passes the limit is not compared any more: anything received by then, whole or
  // in part, makes it a wrong reply.
  auto timedOut = [&] {
    const basic::Int16 limit = c_.TimeoutSeconds * 5;
    if (waitTicks_ <= limit) return false;
    takeArrivedData();
    ShowStatus(replyText_.empty() ? kTimeOut : kWrongReply);
    return true;
  };

  for (;;) {
    takeArrivedData();
    if (auto reply = replyText_.take()) {
      for (std::string_view code : codes)
        if (reply->hasCode(code)) return true;
      ShowStatus(kWrongReply);
      return false;
    }
    // A reply that came before the connection went is judged first; after it, nothing more comes.
    if (!connectionLost_.empty()) {
      ShowStatus(connectionLost_);
      return false;
    }
    loop.doEvents();
    if (windowGone() || timedOut()) return false;
    // Nothing to decide yet: sleep in the loop until the next event instead of spinning. Those
    // events belong to this pass, so the limit is checked once more after them.
    takeArrivedData();
    if (replyText_.hasCompleteReply() || !connectionLost_.empty()) continue;
    loop.waitForEvent();
    if (windowGone() || timedOut()) return false;
  }
}

void SmtpDialogue::ShowStatus(const std::string& text) {
  c_.Label7.setCaption(text);
  if (forms::ControlPeer* peer = c_.Label7.peer()) peer->repaintNow();
}

void SmtpDialogue::Timer1_Timer() {
  waitTicks_ += 1;
  c_.ProgressBar1.setValue(static_cast<float>(waitTicks_ - 1));
  c_.window.app().DoEvents();
}

void SmtpDialogue::Winsock1_DataArrival(std::int32_t /*bytesTotal*/) { takeArrivedData(); }

void SmtpDialogue::Winsock1_Error(net::SocketError number, const std::string& /*description*/) {
  connectionLost_ = failureStatus(number);
}

void SmtpDialogue::Winsock1_Close() { connectionLost_ = kConnectionClosed; }

void SmtpDialogue::takeArrivedData() {
  if (replyText_.hasCompleteReply()) return;
  std::string block;
  c_.Winsock1.GetData(block);
  replyText_.feed(block);
}

}  // namespace velmora::mail
