// The mail window sending over real sockets on 127.0.0.1, on the GLib main loop: to a scripted
// server of our own (tests/support/smtp/scripted_smtp_server.py) and to Debian's aiosmtpd, plain and
// over real TLS. The window runs headless (no toolkit); its message boxes, its login dialog and End
// are recorded or answered. Nothing else is faked. The certificates are made when the tests start
// (make_certs.py), and the client trusts their authority through SSL_CERT_FILE, read by the socket.

#include <glib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "mail/Base64.h"
#include "mail/MailSettings.h"
#include "mail/mailfenster.h"
#include "platform/forms/Application.h"
#include "platform/forms/FormInstance.h"
#include "platform/gtk/GlibEventLoop.h"
#include "platform/net/gio/GioTcpSocket.h"
#include "platform/secrets/libsecret/SecretServiceKeyring.h"
#include "support/smtp/ServerProcess.h"
#include "platform/registry/MemoryStore.h"
#include "platform/shell/RecordingShell.h"

namespace velmora::mail {
namespace {

using testing::ServerProcess;

const std::string kTimeOut = "SMTP Error! Time out";
const std::string kWrongReply = "SMTP Error! Falscher Rückgabewert";
const std::string kSent = "Nachricht verschickt !";
const std::string kClosed = "SMTP Error! Verbindung getrennt";

// Writes down both directions of the conversation on top of the real socket.
class TappedSocket : public net::TcpSocket {
 public:
  TappedSocket(forms::Application& app, const std::string& name, std::vector<std::string>& transcript)
      : TcpSocket(app, name), inner_(app, name), transcript_(transcript) {
    inner_.onDataArrival = [this](std::int32_t) {
      std::string block;
      inner_.GetData(block);
      transcript_.push_back("S: " + block);
      received(block);
    };
    inner_.onError = [this](net::SocketError number, const std::string& description) { failed(number, description); };
    inner_.onClose = [this] { closedByPeer(); };
    inner_.onTlsReady = [this](net::TlsFailure failure, const std::string& description) {
      tlsReady(failure, inner_.Trusted(), description);
    };
  }
  net::SocketState State() const override { return inner_.State(); }
  void Connect() override {
    resetTls();
    inner_.setTlsFromStart(TlsFromStart());
    inner_.setLocalPort(LocalPort());
    inner_.setProtocol(Protocol());
    inner_.setRemoteHost(RemoteHost());
    inner_.setRemotePort(RemotePort());
    inner_.Connect();
  }
  void SendData(std::string_view bytes) override {
    transcript_.push_back("C: " + std::string(bytes));
    inner_.SendData(bytes);
  }
  void Close() override {
    inner_.Close();
    dropReceived();
  }
  void StartTls(net::TlsTrust trust) override {
    transcript_.push_back("C: <TLS>");
    dropReceived();
    inner_.StartTls(trust);
  }

 private:
  net::GioTcpSocket inner_;
  std::vector<std::string>& transcript_;
};

// The folder of certificates made for this run of the tests, made on first use. The client trusts
// their authority from then on: SSL_CERT_FILE is read at the first handshake.
const std::string& certificates() {
  // Never destroyed, so that the removal at exit still finds the name.
  static const std::string* folder = [] {
    char* made = g_dir_make_tmp("velmora-certs-XXXXXX", nullptr);
    auto* dir = new std::string(made ? made : "");
    g_free(made);
    const std::string command = "/usr/bin/python3 '" + ServerProcess::script("make_certs.py") + "' '" + *dir + "'";
    if (dir->empty() || std::system(command.c_str()) != 0) ADD_FAILURE() << "no certificates made: " << command;
    g_setenv("SSL_CERT_FILE", (*dir + "/ca.pem").c_str(), TRUE);
    return dir;
  }();
  static const bool removedAtExit = [] {
    return std::atexit([] {
      if (!folder->empty()) std::filesystem::remove_all(*folder);
    }) == 0;
  }();
  (void)removedAtExit;
  return *folder;
}

const std::string kUser = "jo@example.org";
const std::string kPassword = "Sehr geheim!";

// One run of the application with the mail window, on the real loop.
struct Session {
  explicit Session(std::vector<std::string>* transcript = nullptr) {
    certificates();
    app.setLoginHandler([this](const forms::LoginQuestion& q) -> std::optional<forms::LoginAnswer> {
      questions.push_back(q);
      return login;
    });
    app.setMessageBoxHandler([this](const std::string&, const std::string& m) { messageBoxes.push_back(m); });
    app.setExitHandler([this] { ++endCalls; });
    services.makeTcpSocket = [this, transcript](forms::Form&, const std::string& name) -> std::unique_ptr<net::TcpSocket> {
      if (transcript) return std::make_unique<TappedSocket>(app, name, *transcript);
      return std::make_unique<net::GioTcpSocket>(app, name);
    };
  }

  // Presses the send button and returns once the send is over. A watchdog ends the application
  // (and with it the send) should it ever hang.
  void send() {
    bool expired = false;
    const guint watchdog = g_timeout_add_seconds(
        30,
        [](gpointer data) {
          auto* s = static_cast<Session*>(data);
          s->watchdogFired = true;
          s->app.End();
          return G_SOURCE_REMOVE;
        },
        this);
    mail->Command1.userPushed();
    expired = watchdogFired;
    if (!expired) g_source_remove(watchdog);
    EXPECT_FALSE(expired) << "the send did not end";
  }

  gtk::GlibEventLoop loop;
  forms::Application app{loop, nullptr};
  std::vector<forms::LoginQuestion> questions;
  std::optional<forms::LoginAnswer> login = forms::LoginAnswer{kUser, kPassword, false};
  std::vector<std::string> messageBoxes;
  int endCalls = 0;
  bool watchdogFired = false;
  // The mail window uses neither the registry nor the shell.
  registry::Registry registry{std::make_shared<registry::MemoryStore>()};
  shell::RecordingShell shell;
  Services services{registry, shell};
  forms::FormInstance<mailfenster> mail{app, [this] { return std::make_unique<mailfenster>(app, services); }};
};

// --- the scripted server ---

using Steps = std::vector<std::string>;  // JSON steps

std::string reply(const std::string& text) { return "[\"reply\", " + testing::jsonQuote(text) + "]"; }
std::string expect(const std::string& prefix) { return "[\"expect\", " + testing::jsonQuote(prefix) + "]"; }
std::string split(const std::vector<std::string>& pieces, int ms) {
  std::string list;
  for (const auto& p : pieces) list += (list.empty() ? "" : ", ") + testing::jsonQuote(p);
  return "[\"split\", [" + list + "], " + std::to_string(ms) + "]";
}
std::string delay(int ms) { return "[\"delay\", " + std::to_string(ms) + "]"; }
const std::string kExpectData = "[\"expect_data\"]";
const std::string kClose = "[\"close\"]";
const std::string kExpectClose = "[\"expect_close\"]";
const std::string kStartTls = "[\"starttls\"]";
std::string flood(const std::string& text, int bytes) {
  return "[\"flood\", " + testing::jsonQuote(text) + ", " + std::to_string(bytes) + "]";
}

Steps standardSteps() {
  return {reply("220 mx.test.invalid ready\r\n"), expect("EHLO velmora.invalid\r\n"), reply("250 mx.test.invalid\r\n"),
          expect("mail from: "), reply("250 sender ok\r\n"), expect("rcpt to: "), reply("250 recipient ok\r\n"),
          expect("data\r\n"), reply("354 go ahead\r\n"), kExpectData, reply("250 queued\r\n"), expect("quit\r\n"),
          reply("221 bye\r\n"), kExpectClose};
}

Steps replaced(Steps s, std::size_t at, std::size_t count, const Steps& with) {
  s.erase(s.begin() + at, s.begin() + at + count);
  s.insert(s.begin() + at, with.begin(), with.end());
  return s;
}

// What the client sends for the standard fields of these tests, the Date line's value left out.
const std::string kHelo = "EHLO velmora.invalid\r\n";
const std::string kMailFrom = "mail from: jo@example.org\r\n";
const std::string kRcptTo = std::string("rcpt to: ") + kAuthorAddress + "\r\n";
const std::string kData = "data\r\n";
const std::string kDeclared =
    "Message-ID: *\r\nMIME-Version: 1.0\r\nContent-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: 8bit\r\n";
const std::string kMessage = std::string("From: Jo <jo@example.org>\r\nDate: *\r\nX-Mailer: ") + kMailer +
                             "\r\nTo: Orvanek <" + kAuthorAddress + ">\r\nSubject: Test\r\n" + kDeclared +
                             "\r\nZeile\r\n..\r\n\r\n.\r\n";
const std::string kQuit = "quit\r\n";
const std::string kEverything = kHelo + kMailFrom + kRcptTo + kData + kMessage + kQuit;

// The bytes with the values that change from message to message, the Date's and the Message-ID's,
// replaced by "*".
std::string withoutVaryingValues(const std::string& bytes) {
  static const std::regex date("Date: [A-Z][a-z]{2}, [0-9]{2} [A-Z][a-z]{2} [0-9]{4} [0-9]{2}:[0-9]{2}:[0-9]{2} [+-][0-9]{4}\r\n");
  static const std::regex id("Message-ID: <[0-9a-f]{32}@[A-Za-z0-9.-]+>\r\n");
  return std::regex_replace(std::regex_replace(bytes, date, "Date: *\r\n"), id, "Message-ID: *\r\n");
}

struct ScriptedCase {
  const char* name;
  Steps steps;
  bool refuse;
  const char* timeout;
  std::string status;
  bool sent;
  // Every byte the client sent, as the server read them; nothing where a reset loses some.
  std::optional<std::string> received;
  // The server's certificate (make_certs.py), TLS from the start, and the role its port plays.
  const char* cert = nullptr;
  bool implicitTls = false;
  PortRole role = PortRole::Relay;
};

const std::string kTlsFailed = "SMTP Error! Verschlüsselung fehlgeschlagen";

// Up to the server's agreement to STARTTLS, and its handshake.
Steps startTlsSteps() {
  return {reply("220 mx.test.invalid ready\r\n"), expect("EHLO velmora.invalid\r\n"),
          reply("250-mx.test.invalid\r\n250 STARTTLS\r\n"), expect("STARTTLS\r\n"), reply("220 go ahead\r\n"),
          kStartTls};
}
// Then the second EHLO, answered with the offers.
Steps loginOffered(const std::string& offers) {
  Steps s = startTlsSteps();
  s.push_back(expect("EHLO velmora.invalid\r\n"));
  s.push_back(reply("250-mx.test.invalid\r\n250 " + offers + "\r\n"));
  return s;
}
Steps with(Steps s, const Steps& more) {
  s.insert(s.end(), more.begin(), more.end());
  return s;
}

void PrintTo(const ScriptedCase& c, std::ostream* os) { *os << c.name; }

const ScriptedCase kScripted[] = {
    {"Standard", standardSteps(), false, "20", kSent, true, kEverything},
    {"GreetingSplitAfterTwoCharacters", replaced(standardSteps(), 0, 1, {split({"22", "0 ready\r\n"}, 100)}), false,
     "20", kSent, true, kEverything},
    {"ReplySplitInsideItsLineEnd", replaced(standardSteps(), 6, 1, {split({"250 ok\r", "\n"}, 100)}), false, "20",
     kSent, true, kEverything},
    {"MultiLineReplies",
     replaced(replaced(standardSteps(), 2, 1, {reply("250-mx.test.invalid\r\n250-SIZE 10240000\r\n250 HELP\r\n")}), 10, 1,
              {split({"250-queued as\r\n250-", "12345\r\n250 ok\r\n"}, 100)}),
     false, "20", kSent, true, kEverything},
    {"GreetingAndHeloReplyInOneArrival",
     replaced(standardSteps(), 0, 3, {reply("220 ready\r\n250 mx.test.invalid\r\n"), expect("EHLO ")}), false, "20",
     kSent, true, kEverything},
    {"SlowReplies", replaced(standardSteps(), 8, 1, {delay(1500), reply("354 go ahead\r\n")}), false, "20", kSent, true,
     kEverything},
    // A refused or closed connection ends the wait when the socket reports it: with the time-out at
    // 20 s a wait that ran out would say "Time out".
    {"ConnectionRefused", {}, true, "20", "SMTP Error! Verbindung abgelehnt", false, ""},
    {"ClosedBeforeTheGreeting", {kClose}, false, "20", kClosed, false, ""},
    {"ClosedAfterHelo", {reply("220 ready\r\n"), expect("EHLO "), kClose}, false, "20", kClosed, false, kHelo},
    {"ClosedAfterTheSender", replaced(standardSteps(), 4, 10, {kClose}), false, "20", kClosed, false, kHelo + kMailFrom},
    {"ClosedAfterTheRecipient", replaced(standardSteps(), 6, 8, {kClose}), false, "20", kClosed, false,
     kHelo + kMailFrom + kRcptTo},
    {"ClosedAfterData", replaced(standardSteps(), 8, 6, {kClose}), false, "20", kClosed, false,
     kHelo + kMailFrom + kRcptTo + kData},
    {"ClosedInTheMiddleOfTheMessage", replaced(standardSteps(), 9, 5, {expect("From: "), kClose}), false, "20", kClosed,
     false, std::nullopt},
    {"ClosedAfterQuit", replaced(standardSteps(), 12, 2, {kClose}), false, "20", kClosed, false, kEverything},
    {"ClosedHalfWayThroughAReply", {reply("22"), kClose}, false, "20", kClosed, false, ""},
    {"NoGreeting", {delay(3000), kExpectClose}, false, "1", kTimeOut, false, ""},
    {"RecipientRefused", replaced(standardSteps(), 6, 8, {reply("550 no such user\r\n"), kExpectClose}), false, "20",
     kWrongReply, false, kHelo + kMailFrom + kRcptTo},
    {"GarbageGreeting", {reply("garbage\r\n"), kExpectClose}, false, "20", kWrongReply, false, ""},
    {"QuitAnsweredWithAnotherCode", replaced(standardSteps(), 12, 1, {reply("250 what\r\n")}), false, "20",
     kWrongReply, false, kEverything},
    {"EhloRefusedThenHelo",
     replaced(standardSteps(), 1, 2,
              {expect("EHLO velmora.invalid\r\n"), reply("500 5.5.1 what\r\n"), expect("HELO velmora.invalid\r\n"),
               reply("250 ok\r\n")}),
     false, "20", kSent, true, kHelo + "HELO velmora.invalid\r\n" + kMailFrom + kRcptTo + kData + kMessage + kQuit},
    // TLS and AUTH faults, over real TLS.
    {"HandshakeStalls", with(replaced(startTlsSteps(), 5, 1, {}), {delay(3000)}), false, "1", kTimeOut, false,
     std::nullopt, "server", false, PortRole::Submission},
    {"ChallengeOfOneMegabyte",
     with(loginOffered("AUTH LOGIN"), {expect("AUTH LOGIN\r\n"), reply("334 "), flood(std::string(4096, 'A'), 1 << 20)}),
     false, "20", kWrongReply, false, std::nullopt, "server", false, PortRole::Submission},
    {"ChallengeNotBase64", with(loginOffered("AUTH LOGIN"), {expect("AUTH LOGIN\r\n"), reply("334 Username:\r\n"), kExpectClose}),
     false, "20", "SMTP Error! Ungültige Anmeldeaufforderung", false, kHelo + "STARTTLS\r\n" + kHelo + "AUTH LOGIN\r\n",
     "server", false, PortRole::Submission},
    {"ClosedAfterAuth", with(loginOffered("AUTH PLAIN"), {expect("AUTH PLAIN "), kClose}), false, "20", kClosed, false,
     std::nullopt, "server", false, PortRole::Submission},
    {"SubmissionWrongHost", startTlsSteps(), false, "20", "SMTP Error! Zertifikat für anderen Server", false,
     kHelo + "STARTTLS\r\n", "wronghost", false, PortRole::Submission},
    {"SubmissionExpired", startTlsSteps(), false, "20", "SMTP Error! Zertifikat abgelaufen", false,
     kHelo + "STARTTLS\r\n", "expired", false, PortRole::Submission},
    {"SubmissionUnknownIssuer", startTlsSteps(), false, "20", "SMTP Error! Zertifikat von unbekannter Stelle", false,
     kHelo + "STARTTLS\r\n", "unknownissuer", false, PortRole::Submission},
    {"SubmissionSelfSigned", startTlsSteps(), false, "20", "SMTP Error! Zertifikat von unbekannter Stelle", false,
     kHelo + "STARTTLS\r\n", "selfsigned", false, PortRole::Submission},
    {"ImplicitTlsWrongHost", {kExpectClose}, false, "20", "SMTP Error! Zertifikat für anderen Server", false, "",
     "wronghost", true, PortRole::ImplicitTls},
    // Plain bytes sent with the agreement to STARTTLS are an attacker's, not the server's: the client
    // drops them and believes only what comes over TLS.
    {"RepliesInjectedBeforeTheHandshakeAreDropped",
     with(replaced(startTlsSteps(), 4, 1, {reply("220 go ahead\r\n250-injected\r\n250 AUTH PLAIN\r\n")}),
          replaced(standardSteps(), 0, 1, {})),
     false, "20", kSent, true, kHelo + "STARTTLS\r\n" + kEverything, "server", false, PortRole::Relay},
    {"ImplicitTlsExpired", {kExpectClose}, false, "20", "SMTP Error! Zertifikat abgelaufen", false, "", "expired", true,
     PortRole::ImplicitTls},
};

class ScriptedServerTest : public ::testing::TestWithParam<ScriptedCase> {};

TEST_P(ScriptedServerTest, EndsWithTheStatusResultAndBytesOfTheCase) {
  const ScriptedCase& c = GetParam();
  std::string dialogue = "[";
  for (const auto& s : c.steps) dialogue += (dialogue.size() > 1 ? ", " : "") + s;
  dialogue += "]";
  std::vector<std::string> args{"--dialogue", dialogue};
  if (c.refuse) args = {"--refuse"};
  if (c.cert) args.insert(args.end(), {"--certs", certificates(), "--cert", c.cert});
  if (c.implicitTls) args.push_back("--implicit-tls");
  ServerProcess server(ServerProcess::script("scripted_smtp_server.py"), args);

  Session session;
  mailfenster& w = *session.mail;
  w.Show();
  w.smtp.setPortRoles(PortRoles{{{server.port(), c.role}}});
  w.Text1.userEdited("127.0.0.1:" + std::to_string(server.port()));
  w.Text2.userEdited("Jo");
  w.Text3.userEdited("jo@example.org");
  w.Text6.userEdited("Test");
  w.Text7.userEdited("Zeile\r\n.");
  w.Text8.userEdited(c.timeout);
  session.send();

  EXPECT_EQ(w.Label7.Caption(), c.status);
  EXPECT_EQ(session.messageBoxes,
            std::vector<std::string>{c.sent ? "Email erfolgreich verschickt" : "Fehler beim Versenden aufgetreten"});
  EXPECT_EQ(session.endCalls, c.sent ? 1 : 0);
  const std::string result = server.readLine();
  EXPECT_TRUE(testing::jsonOk(result)) << result;
  if (c.received) {
    EXPECT_EQ(withoutVaryingValues(testing::base64Decode(testing::jsonString(result, "received"))), *c.received);
  }
}

INSTANTIATE_TEST_SUITE_P(Dialogues, ScriptedServerTest, ::testing::ValuesIn(kScripted),
                         [](const auto& info) { return std::string(info.param.name); });

// The strictness that the table relies on: a client that speaks before the greeting is caught.
TEST(ScriptedServer, CatchesAClientThatSendsBeforeTheReply) {
  ServerProcess server(ServerProcess::script("scripted_smtp_server.py"),
                       {"--dialogue", "[" + delay(300) + ", " + reply("220 hi\r\n") + ", " + expect("HELO") + "]"});
  gtk::GlibEventLoop loop;
  forms::Application app(loop, nullptr);
  net::GioTcpSocket early(app, "early");
  early.setRemoteHost("127.0.0.1");
  early.setRemotePort(server.port());
  early.Connect();
  while (early.State() == net::SocketState::Connecting) loop.waitForEvent();
  ASSERT_EQ(early.State(), net::SocketState::Connected);
  early.SendData("HELO eager\r\n");
  const std::string result = server.readLine();
  EXPECT_FALSE(testing::jsonOk(result)) << result;
  EXPECT_NE(result.find("client sent before the reply"), std::string::npos) << result;
}

// A server that sends without end: the wait ends as a wrong reply as soon as the reply passes its
// bound, the client closes, and neither the reply reader nor the socket ever holds more than its
// bound. The server would send 64 MiB; the client cuts it off long before.
TEST(ScriptedServer, AFloodIsCutOffWithinTheBounds) {
  struct Case {
    const char* name;
    Steps steps;
  };
  const int kFlood = 64 << 20;
  const Case cases[] = {
      {"LineWithoutEnd", {flood(std::string(4096, 'x'), kFlood)}},
      {"HugeMultiLineReply", {flood("220-" + std::string(60, 'y') + "\r\n", kFlood)}},
      {"AfterTheGreeting",
       {reply("220 ready\r\n"), expect("EHLO "), flood("250-" + std::string(200, 'z') + "\r\n", kFlood)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string dialogue = "[";
    for (const auto& s : c.steps) dialogue += (dialogue.size() > 1 ? ", " : "") + s;
    ServerProcess server(ServerProcess::script("scripted_smtp_server.py"), {"--dialogue", dialogue + "]"});
    Session session;
    mailfenster& w = *session.mail;
    w.Show();
    w.Text1.userEdited("127.0.0.1:" + std::to_string(server.port()));
    std::size_t largestReply = 0;
    std::size_t largestInbox = 0;
    auto arrival = w.Winsock1->onDataArrival;
    w.Winsock1->onDataArrival = [&](std::int32_t n) {
      largestInbox = std::max(largestInbox, w.Winsock1->BytesReceived());
      arrival(n);
      largestReply = std::max(largestReply, w.smtp.ReplyText().pending().size());
    };
    session.send();

    EXPECT_EQ(w.Label7.Caption(), kWrongReply);
    EXPECT_LE(largestReply, ReplyReader::kMaxBuffered);
    // The socket stops reading at its limit; one read more may have come in on top of it.
    EXPECT_LE(largestInbox, net::TcpSocket::kInboxLimit + 64 * 1024);
    const std::string result = server.readLine();
    EXPECT_NE(result.find("\"cut_off\": true"), std::string::npos) << result;
  }
}

// --- aiosmtpd ---

struct Received {
  std::string helo, mailFrom, rcpt, content;
  // As Python's email parser reads the message.
  std::string subject, fromName, toName, messageId, mimeVersion, contentType, charset, transferEncoding, body;
};

Received parseReceived(const std::string& line) {
  const auto rcpts = line.find("\"rcpt_tos\": [\"");
  std::string rcpt;
  if (rcpts != std::string::npos) rcpt = line.substr(rcpts + 14, line.find('"', rcpts + 14) - (rcpts + 14));
  auto parsed = [&](const char* key) { return testing::base64Decode(testing::jsonString(line, key)); };
  return {testing::jsonString(line, "helo"), testing::jsonString(line, "mail_from"), rcpt, parsed("content"),
          parsed("subject"), parsed("from_name"), parsed("to_name"), parsed("message_id"), parsed("mime_version"),
          parsed("content_type"), parsed("charset"), parsed("transfer_encoding"), parsed("body")};
}

// Every header line is 7-bit ASCII and, where it could be folded, at most 78 characters.
void expectAsciiHeaderLines(const std::string& content) {
  const std::string headers = content.substr(0, content.find("\r\n\r\n"));
  std::size_t start = 0;
  for (std::size_t end = 0; end != std::string::npos; start = end + 2) {
    end = headers.find("\r\n", start);
    const std::string line = headers.substr(start, end == std::string::npos ? std::string::npos : end - start);
    EXPECT_LE(line.size(), 78u) << line;
    for (unsigned char c : line) EXPECT_TRUE(c == '\t' || (c >= 0x20 && c < 0x7F)) << line;
    if (end == std::string::npos) break;
  }
}

// Sends one message from the window to aiosmtpd and returns what the server received.
Received sendToAiosmtpd(ServerProcess& server, const std::string& subject, const std::string& body,
                        std::vector<std::string>* transcript = nullptr) {
  Session session(transcript);
  mailfenster& w = *session.mail;
  w.Show();
  w.Text1.userEdited("127.0.0.1:" + std::to_string(server.port()));
  w.Text2.userEdited("Jörg Müller");
  w.Text3.userEdited("joerg@example.org");
  w.Text6.userEdited(subject);
  w.Text7.userEdited(body);
  session.send();
  EXPECT_EQ(w.Label7.Caption(), kSent);
  EXPECT_EQ(session.messageBoxes, std::vector<std::string>{"Email erfolgreich verschickt"});
  EXPECT_EQ(session.endCalls, 1);
  return parseReceived(server.readLine());
}

TEST(Aiosmtpd, TheBodyArrivesExactlyAsTypedInTheWholeDialogue) {
  ServerProcess server(ServerProcess::script("aiosmtpd_server.py"), {});
  struct Case {
    const char* body;
    std::string arrives;  // what follows the header lines, as the server stores it
  };
  const Case cases[] = {
      {"Hallo Orvanek,\r\n.\r\n..zwei Punkte\r\n.quit\r\nÄÖÜ äöü ß €\r\nEnde",
       "\r\nHallo Orvanek,\r\n.\r\n..zwei Punkte\r\n.quit\r\nÄÖÜ äöü ß €\r\nEnde\r\n\r\n"},
      {"", "\r\n\r\n\r\n"},
      {"eins\nzwei\n.\ndrei", "\r\neins\r\nzwei\r\n.\r\ndrei\r\n\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    std::vector<std::string> transcript;
    const Received got = sendToAiosmtpd(server, "Betreff", c.body, &transcript);
    EXPECT_EQ(got.helo, "velmora.invalid");
    EXPECT_EQ(got.mailFrom, "joerg@example.org");
    EXPECT_EQ(got.rcpt, kAuthorAddress);
    EXPECT_EQ(withoutVaryingValues(got.content),
              std::string("From: =?UTF-8?B?SsO2cmcgTcO8bGxlcg==?= <joerg@example.org>\r\nDate: *\r\nX-Mailer: ") +
                  kMailer + "\r\nTo: Orvanek <" + kAuthorAddress + ">\r\nSubject: Betreff\r\n" + kDeclared + c.arrives);

    // The whole dialogue, each command sent only after the reply to the one before (a reply may
    // come in several arrivals).
    std::vector<std::string> commands;
    for (std::size_t i = 0; i < transcript.size(); ++i) {
      if (transcript[i].rfind("C: ", 0) != 0) continue;
      EXPECT_TRUE(i > 0 && transcript[i - 1].rfind("S: ", 0) == 0) << i << ": " << transcript[i];
      commands.push_back(transcript[i].substr(0, transcript[i].find_first_of(" \r", 3)));
    }
    EXPECT_EQ(commands, (std::vector<std::string>{"C: EHLO", "C: mail", "C: rcpt", "C: data", "C: From:", "C: quit"}));
  }
}

TEST(Aiosmtpd, AMailProgramReadsTheTypedSubjectNamesAndBodyAsUtf8) {
  ServerProcess server(ServerProcess::script("aiosmtpd_server.py"), {});
  const std::string subjects[] = {
      "Grüße aus Köln",
      "Preis: 5 €",
      "Gute Reise 😀🚀",
      "Ein Betreff mit Umlauten (ÄÖÜ äöü ß), der so lang ist, dass er über mehrere Zeilen gefaltet werden muss",
      "A plain subject that is long enough to be folded before one of its blanks when it goes out",
      "ASCII that looks encoded: =?UTF-8?B?SGk=?= and =? alone",
      "",
  };
  for (const auto& subject : subjects) {
    SCOPED_TRACE(subject);
    const Received got = sendToAiosmtpd(server, subject, "Grüße\r\nÄÖÜ € 😀");
    EXPECT_EQ(got.subject, subject);
    EXPECT_EQ(got.fromName, "Jörg Müller");
    EXPECT_EQ(got.toName, "Orvanek");
    EXPECT_EQ(got.mimeVersion, "1.0");
    EXPECT_EQ(got.contentType, "text/plain");
    EXPECT_EQ(got.charset, "utf-8");
    EXPECT_EQ(got.transferEncoding, "8bit");
    EXPECT_EQ(got.body, "Grüße\r\nÄÖÜ € 😀\r\n\r\n");
    EXPECT_TRUE(std::regex_match(got.messageId, std::regex("<[0-9a-f]{32}@[A-Za-z0-9.-]+>"))) << got.messageId;
    expectAsciiHeaderLines(got.content);
  }
}

// --- aiosmtpd over TLS, with AUTH ---

struct Delivery {
  std::string status;
  std::vector<std::string> messageBoxes;
  std::size_t questions = 0;
  // Whether the login dialog offered to remember the password.
  bool offeredToRemember = false;
  std::vector<std::string> transcript;
};

// Sends one message from a window whose server port plays the role.
Delivery sendOver(ServerProcess& server, PortRole role, const std::optional<forms::LoginAnswer>& login,
                  secrets::PasswordStore* passwords = nullptr) {
  Delivery d;
  Session session(&d.transcript);
  session.login = login;
  session.services.passwords = passwords;
  mailfenster& w = *session.mail;
  w.Show();
  w.smtp.setPortRoles(PortRoles{{{server.port(), role}}});
  w.Text1.userEdited("localhost:" + std::to_string(server.port()));
  w.Text3.userEdited(kUser);
  w.Text6.userEdited("Über TLS");
  w.Text7.userEdited("Grüße");
  session.send();
  d.status = w.Label7.Caption();
  d.messageBoxes = session.messageBoxes;
  d.questions = session.questions.size();
  d.offeredToRemember = !session.questions.empty() && session.questions.back().canRemember;
  return d;
}

std::vector<std::string> aiosmtpdArgs(const std::vector<std::string>& more) {
  std::vector<std::string> args{"--certs", certificates()};
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

const std::string kLogin = kUser + ":" + kPassword;

TEST(AiosmtpdOverTls, LogsInWithEitherMechanismAfterStartTlsOrOverImplicitTls) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    PortRole role;
  };
  const Case cases[] = {
      {"StartTlsPlain", {"--cert", "server", "--auth", kLogin, "--mechanism", "PLAIN"}, PortRole::Submission},
      {"StartTlsLogin", {"--cert", "server", "--auth", kLogin, "--mechanism", "LOGIN"}, PortRole::Submission},
      // Port 25 logs in only once the server has refused the sender without a login.
      {"StartTlsOnPort25LoginDemanded", {"--cert", "server", "--auth", kLogin, "--auth-required"}, PortRole::Relay},
      {"ImplicitTls", {"--cert", "server", "--implicit-tls", "--auth", kLogin}, PortRole::ImplicitTls},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ServerProcess server(ServerProcess::script("aiosmtpd_server.py"), aiosmtpdArgs(c.args));
    const Delivery d = sendOver(server, c.role, forms::LoginAnswer{kUser, kPassword, false});
    EXPECT_EQ(d.status, kSent);
    EXPECT_EQ(d.questions, 1u);
    const std::string line = server.readLine();
    EXPECT_EQ(testing::jsonString(line, "login"), kUser) << line;
    EXPECT_NE(line.find("\"encrypted\": true"), std::string::npos) << line;
    EXPECT_NE(line.find("\"auth_attempts\": 1"), std::string::npos) << line;
  }
}

TEST(AiosmtpdOverTls, AWrongPasswordIsRefusedWithItsStatus) {
  for (const char* mechanism : {"PLAIN", "LOGIN"}) {
    SCOPED_TRACE(mechanism);
    ServerProcess server(ServerProcess::script("aiosmtpd_server.py"),
                         aiosmtpdArgs({"--cert", "server", "--auth", kLogin, "--mechanism", mechanism}));
    const Delivery d = sendOver(server, PortRole::Submission, forms::LoginAnswer{kUser, "falsch", false});
    EXPECT_EQ(d.status, "SMTP Error! Passwort abgelehnt");
    EXPECT_EQ(d.messageBoxes, std::vector<std::string>{"Fehler beim Versenden aufgetreten"});
  }
}

TEST(AiosmtpdOverTls, SubmissionWithoutStartTlsIsRefusedBeforeAnythingIsSent) {
  ServerProcess server(ServerProcess::script("aiosmtpd_server.py"), {});
  const Delivery d = sendOver(server, PortRole::Submission, std::nullopt);
  EXPECT_EQ(d.status, "SMTP Error! Server bietet keine Verschlüsselung");
  // Only the greeting was said, and the client left.
  std::vector<std::string> said;
  for (const auto& t : d.transcript)
    if (t.rfind("C: ", 0) == 0) said.push_back(t);
  EXPECT_EQ(said, std::vector<std::string>{"C: EHLO velmora.invalid\r\n"});
}

// A mail exchanger on port 25 that offers AUTH after STARTTLS but takes its own domain's mail without
// one, as Exim and Postfix do, gets no login: none is asked for and none is tried. A certificate that
// fails verification still encrypts the message; a server that then insists on a login is told why
// it gets none.
TEST(AiosmtpdOverTls, Port25SendsEncryptedWithoutALoginTheServerDoesNotDemand) {
  for (const char* cert : {"server", "selfsigned"}) {
    SCOPED_TRACE(cert);
    ServerProcess server(ServerProcess::script("aiosmtpd_server.py"), aiosmtpdArgs({"--cert", cert, "--auth", kLogin}));
    const Delivery d = sendOver(server, PortRole::Relay, forms::LoginAnswer{kUser, kPassword, false});
    EXPECT_EQ(d.status, kSent);
    EXPECT_EQ(d.questions, 0u);
    const std::string line = server.readLine();
    EXPECT_EQ(testing::jsonString(line, "login"), "") << line;
    EXPECT_NE(line.find("\"encrypted\": true"), std::string::npos) << line;
    EXPECT_NE(line.find("\"auth_attempts\": 0"), std::string::npos) << line;
  }
  {
    ServerProcess server(ServerProcess::script("aiosmtpd_server.py"),
                         aiosmtpdArgs({"--cert", "selfsigned", "--auth", kLogin, "--auth-required"}));
    const Delivery d = sendOver(server, PortRole::Relay, forms::LoginAnswer{kUser, kPassword, false});
    EXPECT_EQ(d.status, "SMTP Error! Anmeldung verlangt, Zertifikat nicht vertrauenswürdig");
    EXPECT_EQ(d.questions, 0u);
    for (const auto& said : d.transcript) EXPECT_EQ(said.rfind("C: AUTH", 0), std::string::npos) << said;
  }
}

TEST(AiosmtpdOverTls, A530ToTheSenderOverAPlainConnectionSaysWhy) {
  ServerProcess server(ServerProcess::script("aiosmtpd_server.py"), {"--auth", kLogin, "--auth-required"});
  const Delivery d = sendOver(server, PortRole::Relay, forms::LoginAnswer{kUser, kPassword, false});
  EXPECT_EQ(d.status, "SMTP Error! Anmeldung verlangt, Verbindung unverschlüsselt");
  EXPECT_EQ(d.questions, 0u);
}

// Everything GLib is told to log, with every domain's debug messages on, holds no trace of the login.
TEST(AiosmtpdOverTls, TheLoginNeverReachesTheLog) {
  static std::vector<std::string> logged;
  g_setenv("G_MESSAGES_DEBUG", "all", TRUE);
  // GLib takes one writer per process, for good; it passes every record on as usual.
  g_log_set_writer_func(
      [](GLogLevelFlags level, const GLogField* fields, gsize n, gpointer data) {
        std::string record;
        for (gsize i = 0; i < n; ++i)
          if (fields[i].length < 0) record += std::string(fields[i].key) + "=" + static_cast<const char*>(fields[i].value) + " ";
        logged.push_back(record);
        return g_log_writer_default(level, fields, n, data);
      },
      nullptr, nullptr);
  ServerProcess server(ServerProcess::script("aiosmtpd_server.py"),
                       aiosmtpdArgs({"--cert", "server", "--auth", kLogin, "--mechanism", "LOGIN"}));
  // A refused password first, so that the failure path logs too; then the right one.
  EXPECT_EQ(sendOver(server, PortRole::Submission, forms::LoginAnswer{kUser, kPassword + "x", false}).status,
            "SMTP Error! Passwort abgelehnt");
  EXPECT_EQ(sendOver(server, PortRole::Submission, forms::LoginAnswer{kUser, kPassword, false}).status, kSent);
  server.readLine();
  EXPECT_FALSE(logged.empty());
  const std::string secrets[] = {kPassword, base64Encode(kPassword), base64Encode(std::string(1, '\0') + kUser + '\0' + kPassword)};
  for (const auto& record : logged)
    for (const auto& secret : secrets) EXPECT_EQ(record.find(secret), std::string::npos) << record;
}

// A real Secret Service: gnome-keyring-daemon, unlocked, on a session bus of the test's own.
TEST(SecretService, APasswordRememberedOrStoredIsUsedWithoutAPrompt) {
  ServerProcess keyring(ServerProcess::script("../keyring/private_keyring.py"), {});
  const std::string bus = keyring.readLine();
  ASSERT_EQ(bus.rfind("BUS ", 0), 0u) << bus;
  g_setenv("DBUS_SESSION_BUS_ADDRESS", bus.substr(4).c_str(), TRUE);
  ServerProcess server(ServerProcess::script("aiosmtpd_server.py"),
                       aiosmtpdArgs({"--cert", "server", "--auth", kLogin, "--mechanism", "PLAIN"}));

  // Typed with the remember box ticked: asked once, and a later run finds it in the keyring.
  {
    secrets::PasswordStore firstRun(std::make_unique<secrets::SecretServiceKeyring>());
    const Delivery d = sendOver(server, PortRole::Submission, forms::LoginAnswer{kUser, kPassword, true}, &firstRun);
    EXPECT_EQ(d.status, kSent);
    EXPECT_EQ(d.questions, 1u);
    EXPECT_TRUE(d.offeredToRemember);
    server.readLine();
  }
  {
    secrets::PasswordStore nextRun(std::make_unique<secrets::SecretServiceKeyring>());
    const Delivery d = sendOver(server, PortRole::Submission, std::nullopt, &nextRun);
    EXPECT_EQ(d.status, kSent);
    EXPECT_EQ(d.questions, 0u);
    EXPECT_EQ(testing::jsonString(server.readLine(), "login"), kUser);
  }
  // Stored by another program under the same schema: used as well.
  secrets::SecretServiceKeyring other;
  ServerProcess second(ServerProcess::script("aiosmtpd_server.py"),
                       aiosmtpdArgs({"--cert", "server", "--auth", kLogin, "--mechanism", "LOGIN"}));
  std::optional<bool> kept;
  other.store("localhost:" + std::to_string(second.port()), kUser, kPassword, [&kept](bool k) { kept = k; });
  gtk::GlibEventLoop loop;
  while (!kept) loop.waitForEvent();
  ASSERT_TRUE(*kept);
  secrets::PasswordStore run(std::make_unique<secrets::SecretServiceKeyring>());
  const Delivery d = sendOver(second, PortRole::Submission, std::nullopt, &run);
  EXPECT_EQ(d.status, kSent);
  EXPECT_EQ(d.questions, 0u);
}

}  // namespace
}  // namespace velmora::mail
