#include "mail/SmtpDialogue.h"

#include <cctype>
#include <exception>
#include <memory>

#include "mail/Base64.h"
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
constexpr const char* kEncrypting = "Verschlüsselung...";
constexpr const char* kLoggingIn = "Anmeldung...";
constexpr const char* kNoStartTls = "SMTP Error! Server bietet keine Verschlüsselung";
constexpr const char* kPasswordRefused = "SMTP Error! Passwort abgelehnt";
constexpr const char* kBadChallenge = "SMTP Error! Ungültige Anmeldeaufforderung";
constexpr const char* kKeyringSilent = "SMTP Error! Schlüsselbund antwortet nicht";
// Said instead of the success text when the message went out but the keyring did not take the
// password; short enough for the one line of the status label.
constexpr const char* kSentNotRemembered = "Verschickt, Passwort nicht gespeichert";
constexpr const char* kLoginCancelled = "Anmeldung abgebrochen";
constexpr const char* kAuthOverPlain = "SMTP Error! Anmeldung verlangt, Verbindung unverschlüsselt";
constexpr const char* kAuthOverUntrusted = "SMTP Error! Anmeldung verlangt, Zertifikat nicht vertrauenswürdig";
constexpr const char* kAuthNotOffered = "SMTP Error! Anmeldung verlangt, aber nicht angeboten";
constexpr const char* kNoMechanism = "SMTP Error! Anmeldung verlangt, kein bekanntes Verfahren";

// What the status line says when TLS could not be set up.
std::string tlsStatus(net::TlsFailure failure) {
  switch (failure) {
    case net::TlsFailure::None: break;
    case net::TlsFailure::UnknownIssuer: return "SMTP Error! Zertifikat von unbekannter Stelle";
    case net::TlsFailure::Expired: return "SMTP Error! Zertifikat abgelaufen";
    case net::TlsFailure::NotYetValid: return "SMTP Error! Zertifikat noch nicht gültig";
    case net::TlsFailure::WrongHost: return "SMTP Error! Zertifikat für anderen Server";
    case net::TlsFailure::Revoked: return "SMTP Error! Zertifikat widerrufen";
    case net::TlsFailure::Insecure: return "SMTP Error! Zertifikat unsicher";
    case net::TlsFailure::BadCertificate: return "SMTP Error! Zertifikat ungültig";
    case net::TlsFailure::Handshake: break;
  }
  return "SMTP Error! Verschlüsselung fehlgeschlagen";
}

// The first digit of a well-formed reply's code, every line carrying the same code; 0 for anything
// else.
int replyClass(const Reply& reply) {
  if (reply.lines.empty()) return 0;
  const std::string code = reply.lines.back().substr(0, 3);
  if (code.size() < 3 || !reply.hasCode(code)) return 0;
  for (char c : code)
    if (c < '0' || c > '9') return 0;
  return code[0] - '0';
}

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

// Whether a reply refuses the sender until the client has logged in: 530, or the enhanced code
// 5.7.0 with the words of RFC 4954 in another 5xx reply.
bool loginDemanded(const Reply& reply) {
  if (reply.hasCode("530")) return true;
  if (replyClass(reply) != 5) return false;
  std::string text = reply.lines.front().size() > 4 ? reply.lines.front().substr(4) : std::string();
  if (text.rfind("5.7.0 ", 0) != 0) return false;
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text.find("authentication required") != std::string::npos;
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
  pendingStore_.reset();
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

  const PortRole role = portRoles_.roleOf(server.port);
  ShowStatus("Verbinde...");
  c_.Winsock1.setLocalPort(0);
  c_.Winsock1.setProtocol(0);
  c_.Winsock1.setRemoteHost(server.host);
  c_.Winsock1.setRemotePort(server.port);
  c_.Winsock1.setTlsFromStart(role == PortRole::ImplicitTls);
  tlsReady_ = false;
  c_.Winsock1.Connect();
  if (!ExpectReply({"220"})) return false;

  ShowStatus("Verbunden");
  std::optional<Extensions> offered = greet();
  if (!offered) return false;
  if (!c_.Winsock1.Encrypted()) {
    if (offered->startTls) {
      ShowStatus(kEncrypting);
      c_.Winsock1.SendData(std::string("STARTTLS") + kCrLf);
      if (!ExpectReply({"220"})) return false;
      // Whatever came with the server's agreement came unencrypted and is not believed.
      replyText_.clear();
      c_.Winsock1.StartTls(role == PortRole::Submission ? net::TlsTrust::Verified : net::TlsTrust::Opportunistic);
      if (!awaitTls()) return false;
      // What the server offered before the encryption may have been changed on the way.
      offered = greet();
      if (!offered) return false;
    } else if (role == PortRole::Submission) {
      ShowStatus(kNoStartTls);
      return false;
    }
  }
  // A password goes only where nobody else can read it: over TLS to the server the certificate names.
  const bool secure = c_.Winsock1.Encrypted() && c_.Winsock1.Trusted();
  const bool canLogIn = offered->authPlain || offered->authLogin;
  const std::string serverKey = server.host + ":" + std::to_string(server.port);
  pendingStore_.reset();
  bool loggedIn = false;
  // A submission port serves an account: its login is given whenever the server offers one. Port 25
  // is a mail exchanger's, which takes the mail of its own domains from anyone and asks for a login
  // only for the rest, by refusing the sender.
  if (role != PortRole::Relay && secure && canLogIn) {
    if (!authenticate(*offered, serverKey, f.senderAddress)) return false;
    loggedIn = true;
  }

  ShowStatus("Nachricht Senden");
  c_.Winsock1.SendData(senderCommand);
  std::optional<Reply> senderReply = AwaitReply();
  if (!senderReply) return false;
  if (loginDemanded(*senderReply) && !loggedIn) {
    // The server wants a login that could not be given over this connection, or at all.
    if (!c_.Winsock1.Encrypted()) return failWith(kAuthOverPlain);
    if (!secure) return failWith(kAuthOverUntrusted);
    if (!canLogIn) return failWith(offered->auth ? kNoMechanism : kAuthNotOffered);
    // No transaction was begun, so the login and the sender follow in the same connection.
    if (!authenticate(*offered, serverKey, f.senderAddress)) return false;
    loggedIn = true;
    ShowStatus("Nachricht Senden");
    c_.Winsock1.SendData(senderCommand);
    senderReply = AwaitReply();
    if (!senderReply) return false;
  }
  if (!senderReply->hasCode("250")) return failWith(kWrongReply);
  // One command at a time: the server has offered no pipelining, and strict servers drop a
  // client that sends ahead of their reply.
  c_.Winsock1.SendData(recipientCommand);
  if (!ExpectReply({"250", "251"})) return false;
  c_.Winsock1.SendData(std::string("data") + kCrLf);
  if (!ExpectReply({"354"})) return false;
  c_.Winsock1.SendData(message);
  if (!ExpectReply({"250"})) return false;
  // Only a password that has carried a message is worth remembering.
  std::string sentStatus = "Nachricht verschickt !";
  if (pendingStore_ && !rememberPassword(*pendingStore_)) {
    if (windowGone()) return false;
    sentStatus = kSentNotRemembered;
  }

  ShowStatus("Trennen");
  c_.Winsock1.SendData(std::string("quit") + kCrLf);
  if (!ExpectReply({"221"})) return false;
  ShowStatus(sentStatus);
  return true;
}

std::optional<Extensions> SmtpDialogue::greet() {
  c_.Winsock1.SendData(std::string("EHLO ") + kHeloDomain + kCrLf);
  std::optional<Reply> reply = AwaitReply();
  if (!reply) return std::nullopt;
  if (reply->hasCode("250")) return Extensions::parse(*reply);
  // A server that knows no ESMTP gets the plain greeting, and the plain dialogue after it.
  if (replyClass(*reply) == 5) {
    c_.Winsock1.SendData(std::string("HELO ") + kHeloDomain + kCrLf);
    if (!ExpectReply({"250"})) return std::nullopt;
    return Extensions{};
  }
  ShowStatus(kWrongReply);
  return std::nullopt;
}

bool SmtpDialogue::awaitTls() {
  tlsReady_ = false;
  return wait([this] { return tlsReady_; });
}

bool SmtpDialogue::authenticate(const Extensions& offered, const std::string& server, const std::string& defaultUser) {
  ShowStatus(kLoggingIn);
  // The keyring may first ask the user to unlock it: its answer is waited for like a reply.
  auto found = std::make_shared<std::optional<secrets::PasswordStore::Found>>();
  c_.passwords.lookup(server, defaultUser, [found](secrets::PasswordStore::Found f) { *found = std::move(f); });
  if (!wait([&found] { return found->has_value(); }, kKeyringSilent)) return false;
  std::optional<secrets::Login> login = (*found)->login;
  const bool given = !login;
  if (given) {
    std::optional<forms::LoginAnswer> answer = c_.window.app().AskLogin(forms::LoginQuestion{
        "Velmora Mailplugin - Anmeldung", "Anmeldung bei " + server, defaultUser, (*found)->canRemember});
    if (windowGone()) return false;
    if (!answer) {
      ShowStatus(kLoginCancelled);
      return false;
    }
    login = secrets::Login{answer->user, answer->password};
    if (answer->remember) pendingStore_ = PendingStore{server, *login};
    ShowStatus(kLoggingIn);
  }
  // Each challenge must be a "334" with base64; its text asks for what comes next in its order.
  auto challenged = [this] {
    std::optional<Reply> reply = AwaitReply();
    if (!reply) return false;
    if (!reply->hasCode("334")) return failWith(kWrongReply);
    if (!challengeText(*reply)) return failWith(kBadChallenge);
    return true;
  };
  if (offered.authPlain) {
    c_.Winsock1.SendData("AUTH PLAIN " + base64Encode(std::string(1, '\0') + login->user + '\0' + login->password) +
                         kCrLf);
  } else {
    c_.Winsock1.SendData(std::string("AUTH LOGIN") + kCrLf);
    if (!challenged()) return false;
    c_.Winsock1.SendData(base64Encode(login->user) + kCrLf);
    if (!challenged()) return false;
    c_.Winsock1.SendData(base64Encode(login->password) + kCrLf);
  }
  std::optional<Reply> reply = AwaitReply();
  if (!reply) return false;
  if (reply->hasCode("235")) {
    if (given) c_.passwords.keep(server, *login);
    return true;
  }
  pendingStore_.reset();
  if (reply->hasCode("535")) {
    c_.passwords.refused(server, login->user);
    ShowStatus(kPasswordRefused);
    return false;
  }
  ShowStatus(kWrongReply);
  return false;
}

bool SmtpDialogue::rememberPassword(const PendingStore& store) {
  auto kept = std::make_shared<std::optional<bool>>();
  c_.passwords.remember(store.server, store.login, [kept](bool k) { *kept = k; });
  return wait([&kept] { return kept->has_value(); }, kKeyringSilent) && **kept;
}

bool SmtpDialogue::ExpectReply(std::initializer_list<std::string_view> codes) {
  std::optional<Reply> reply = AwaitReply();
  if (!reply) return false;
  for (std::string_view code : codes)
    if (reply->hasCode(code)) return true;
  ShowStatus(kWrongReply);
  return false;
}

std::optional<Reply> SmtpDialogue::AwaitReply() {
  if (!wait([this] {
        takeArrivedData();
        return replyText_.hasCompleteReply();
      }))
    return std::nullopt;
  return replyText_.take();
}

bool SmtpDialogue::wait(const std::function<bool()>& ready, const char* timeoutStatus) {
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
    ShowStatus(timeoutStatus ? timeoutStatus : replyText_.empty() ? kTimeOut : kWrongReply);
    return true;
  };

  for (;;) {
    if (ready()) return true;
    // What came before the connection went is judged first; after it, nothing more comes.
    if (!connectionLost_.empty()) {
      ShowStatus(connectionLost_);
      return false;
    }
    loop.doEvents();
    if (windowGone() || timedOut()) return false;
    // Nothing to decide yet: sleep in the loop until the next event instead of spinning. Those
    // events belong to this pass, so the limit is checked once more after them.
    if (ready() || !connectionLost_.empty()) continue;
    loop.waitForEvent();
    if (windowGone() || timedOut()) return false;
  }
}

bool SmtpDialogue::failWith(const std::string& status) {
  ShowStatus(status);
  return false;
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

void SmtpDialogue::Winsock1_TlsReady(net::TlsFailure failure, const std::string& /*description*/) {
  if (failure == net::TlsFailure::None)
    tlsReady_ = true;
  else
    connectionLost_ = tlsStatus(failure);
}

void SmtpDialogue::takeArrivedData() {
  if (replyText_.hasCompleteReply()) return;
  std::string block;
  c_.Winsock1.GetData(block);
  replyText_.feed(block);
}

}  // namespace velmora::mail
