#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <initializer_list>
#include <string>
#include <string_view>

#include "mail/Esmtp.h"
#include "mail/MessageText.h"
#include "mail/ReplyReader.h"
#include "platform/basic/Int16.h"
#include "platform/forms/Form.h"
#include "platform/forms/Label.h"
#include "platform/forms/ProgressBar.h"
#include "platform/forms/Timer.h"
#include "platform/net/TcpSocket.h"
#include "platform/secrets/PasswordStore.h"

namespace velmora::mail {

// The client side of one SMTP exchange, run with the mail window's own controls: the socket, the
// wait timer, the progress bar and the status line. Each wait is a nested event loop, so every
// window, this one included, goes on handling events while a mail is sent.
//
// The server is greeted with EHLO; one that refuses it gets HELO and the plain dialogue. Around the
// commands of the plain dialogue come the steps a mail provider asks for: TLS (from the first byte,
// or STARTTLS as the port's role asks) and AUTH, whose password comes from the password store or
// from the user. On the submission ports the client logs in whenever the server offers it; on port
// 25 only when the server refuses the sender until it does. A password goes only over an encrypted
// connection whose certificate was verified.
class SmtpDialogue {
 public:
  struct Controls {
    forms::Form& window;
    net::TcpSocket& Winsock1;
    forms::Timer& Timer1;
    forms::ProgressBar& ProgressBar1;
    forms::Label& Label7;
    // The window's reply time-out in seconds, read afresh on every pass of a wait.
    const basic::Int16& TimeoutSeconds;
    // Passwords given in this run and kept in the keyring.
    secrets::PasswordStore& passwords;
  };

  explicit SmtpDialogue(Controls controls) : c_(controls) {}

  // Runs one whole send; true only when the server has accepted the message and answered "quit".
  // Never passes a failure on: every way out closes the socket and clears Sending.
  bool DeliverMail(const MailFields& fields);
  // Waits for the next complete reply and tells whether it carries one of the codes. A wrong reply,
  // a failed or closed connection and the time-out end the wait with their reason in the status line.
  bool ExpectReply(std::initializer_list<std::string_view> codes);
  // Waits for the next complete reply; nothing when the wait fails (its reason in the status line).
  std::optional<Reply> AwaitReply();
  // Puts the text into the status line and draws it at once.
  void ShowStatus(const std::string& text);
  // One 200 ms tick of the current wait.
  void Timer1_Timer();
  void Winsock1_DataArrival(std::int32_t bytesTotal);
  // The connection could not be made or has failed.
  void Winsock1_Error(net::SocketError number, const std::string& description);
  // The server has closed the connection.
  void Winsock1_Close();
  // The TLS handshake has ended.
  void Winsock1_TlsReady(net::TlsFailure failure, const std::string& description);

  // Which port numbers mean implicit TLS and submission; tests give their own ports these roles.
  void setPortRoles(PortRoles roles) { portRoles_ = std::move(roles); }

  // Read access for the window and for tests; only the dialogue changes them.
  bool Sending() const { return sending_; }
  basic::Int16 WaitTicks() const { return waitTicks_; }
  // What has arrived and has not yet been taken as a reply.
  const ReplyReader& ReplyText() const { return replyText_; }

 private:
  bool converse(const MailFields& fields);
  // Sends EHLO, or HELO after a refusal, and returns what the server offers.
  std::optional<Extensions> greet();
  // Runs the STARTTLS handshake and waits for it.
  bool awaitTls();
  // Logs in with AUTH PLAIN or AUTH LOGIN; asks the user when neither the run nor the keyring knows
  // the password.
  bool authenticate(const Extensions& offered, const std::string& server, const std::string& defaultUser);
  // Stores the password the user asked to be remembered; whether the keyring took it in time.
  struct PendingStore {
    std::string server;
    secrets::Login login;
  };
  bool rememberPassword(const PendingStore& store);
  // Shows the reason of a failed send; returns false.
  bool failWith(const std::string& status);
  // Runs one wait until ready() holds: false on the time-out, a lost connection or a closed window.
  // A time-out shows timeoutStatus when given, else what the reply wait says.
  bool wait(const std::function<bool()>& ready, const char* timeoutStatus = nullptr);
  // Moves what the socket holds into the reply reader, unless a reply is already waiting to be
  // judged: then the socket keeps it, and a server that sends without end fills only the
  // socket's bounded inbox until the wait has ended.
  void takeArrivedData();
  // Whether the window has been closed (or the application ended) under the running send.
  bool windowGone() const { return !c_.window.timersLive(); }

  Controls c_;
  bool sending_ = false;
  basic::Int16 waitTicks_;
  ReplyReader replyText_;
  // Why the connection of the running send is gone, as the status line says it; empty while it is
  // usable.
  std::string connectionLost_;
  bool tlsReady_ = false;
  // A password given in this send with the remember box ticked, stored once the message is accepted.
  std::optional<PendingStore> pendingStore_;
  PortRoles portRoles_ = kStandardPortRoles;
};

}  // namespace velmora::mail
