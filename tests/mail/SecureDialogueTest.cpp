// The steps around the plain dialogue that a mail provider asks for: EHLO's offers, STARTTLS or TLS
// from the start by the port's role, and AUTH with the password from the user or the store. The
// window runs headless on the manual loop; the socket is scripted and plays the handshake's outcome,
// the login dialog is answered by the test. Real TLS is tested over real sockets in the net tests.

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "mail/Base64.h"
#include "mail/MailWindowFixture.h"

namespace velmora::mail::test {
namespace {

using net::TlsFailure;
using net::TlsTrust;

const std::string kSent = "Nachricht verschickt !";
const std::string kWrongReply = "SMTP Error! Falscher Rückgabewert";
const std::string kUser = "jo@example.org";
const std::string kPassword = "geheim 123";

Exchange ehlo(const std::string& offers) {
  return {"EHLO velmora.invalid\r\n", {"250-mx.example.org\r\n" + offers + "250 HELP\r\n"}};
}
const Exchange kStartTls{"STARTTLS\r\n", {"220 go ahead\r\n"}};
const Exchange kAuthPlainAccepted{"AUTH PLAIN " + base64Encode(std::string(1, '\0') + kUser + '\0' + kPassword) + "\r\n",
                                  {"235 ok\r\n"}};

// The greeting, the given steps, and the plain dialogue from the sender command on.
std::vector<Exchange> dialogue(std::vector<Exchange> middle) {
  const auto standard = standardDialogue();
  std::vector<Exchange> s{standard[0]};
  s.insert(s.end(), middle.begin(), middle.end());
  s.insert(s.end(), standard.begin() + 2, standard.end());
  return s;
}
// The same, ending where the server answers the sender command.
std::vector<Exchange> upToSender(std::vector<Exchange> middle, std::string senderReply) {
  auto s = dialogue(std::move(middle));
  s.erase(s.end() - 5, s.end());
  s.push_back({"mail from: ", {std::move(senderReply)}});
  return s;
}

struct SecureCase {
  const char* name;
  const char* server;
  std::vector<Exchange> script;
  TlsFailure certificateFault;
  std::vector<TlsTrust> handshakes;
  bool askedForLogin;
  std::string status;
  bool sent;
};

void PrintTo(const SecureCase& c, std::ostream* os) { *os << c.name; }

const SecureCase kCases[] = {
    {"Port25StartTlsAndAuthPlain", "h",
     dialogue({ehlo("250-STARTTLS\r\n250-AUTH LOGIN PLAIN\r\n"), kStartTls, ehlo("250-AUTH LOGIN PLAIN\r\n"),
               kAuthPlainAccepted}),
     TlsFailure::None, {TlsTrust::Opportunistic}, true, kSent, true},
    {"SubmissionStartTlsAndAuthLogin", "h:587",
     dialogue({ehlo("250-STARTTLS\r\n"), kStartTls, ehlo("250-AUTH=LOGIN\r\n"),
               {"AUTH LOGIN\r\n", {"334 VXNlcm5hbWU6\r\n"}},
               {base64Encode(kUser) + "\r\n", {"334 UGFzc3dvcmQ6\r\n"}},
               {base64Encode(kPassword) + "\r\n", {"235 ok\r\n"}}}),
     TlsFailure::None, {TlsTrust::Verified}, true, kSent, true},
    {"ImplicitTlsOn465", "h:465", dialogue({ehlo("250-AUTH PLAIN\r\n"), kAuthPlainAccepted}), TlsFailure::None,
     {TlsTrust::Verified}, true, kSent, true},
    // The offers made before TLS do not count: only what the server says over it.
    {"AuthOfferedOnlyBeforeTls", "h:587",
     dialogue({ehlo("250-STARTTLS\r\n250-AUTH PLAIN\r\n"), kStartTls, ehlo("")}), TlsFailure::None,
     {TlsTrust::Verified}, false, kSent, true},
    {"SubmissionWithoutStartTls", "h:587", {standardDialogue()[0], ehlo("250-AUTH PLAIN\r\n")}, TlsFailure::None, {},
     false, "SMTP Error! Server bietet keine Verschlüsselung", false},
    {"SubmissionUnknownIssuer", "h:587", {standardDialogue()[0], ehlo("250-STARTTLS\r\n"), kStartTls},
     TlsFailure::UnknownIssuer, {TlsTrust::Verified}, false, "SMTP Error! Zertifikat von unbekannter Stelle", false},
    {"SubmissionExpired", "h:587", {standardDialogue()[0], ehlo("250-STARTTLS\r\n"), kStartTls}, TlsFailure::Expired,
     {TlsTrust::Verified}, false, "SMTP Error! Zertifikat abgelaufen", false},
    {"SubmissionWrongHost", "h:587", {standardDialogue()[0], ehlo("250-STARTTLS\r\n"), kStartTls},
     TlsFailure::WrongHost, {TlsTrust::Verified}, false, "SMTP Error! Zertifikat für anderen Server", false},
    {"ImplicitTlsWrongHost", "h:465", {standardDialogue()[0]}, TlsFailure::WrongHost, {TlsTrust::Verified}, false,
     "SMTP Error! Zertifikat für anderen Server", false},
    // Port 25: an untrusted certificate still encrypts the message, but no password goes over it.
    {"Port25SelfSignedSendsWithoutLogin", "h",
     dialogue({ehlo("250-STARTTLS\r\n250-AUTH PLAIN\r\n"), kStartTls, ehlo("250-AUTH PLAIN\r\n")}),
     TlsFailure::UnknownIssuer, {TlsTrust::Opportunistic}, false, kSent, true},
    {"Port25SelfSignedAndLoginDemanded", "h",
     upToSender({ehlo("250-STARTTLS\r\n250-AUTH PLAIN\r\n"), kStartTls, ehlo("250-AUTH PLAIN\r\n")},
                "530 5.7.0 Authentication required\r\n"),
     TlsFailure::UnknownIssuer, {TlsTrust::Opportunistic}, false,
     "SMTP Error! Anmeldung verlangt, Zertifikat nicht vertrauenswürdig", false},
    {"Port25PlainWithAuthOfferedSendsWithoutLogin", "h", dialogue({ehlo("250-AUTH PLAIN LOGIN\r\n")}),
     TlsFailure::None, {}, false, kSent, true},
    {"Port25PlainAndLoginDemanded", "h", upToSender({ehlo("250-AUTH PLAIN\r\n")}, "530 auth first\r\n"),
     TlsFailure::None, {}, false, "SMTP Error! Anmeldung verlangt, Verbindung unverschlüsselt", false},
    {"LoginDemandedButNotOffered", "h:587", upToSender({ehlo("250-STARTTLS\r\n"), kStartTls, ehlo("")}, "530 no\r\n"),
     TlsFailure::None, {TlsTrust::Verified}, false, "SMTP Error! Anmeldung verlangt, aber nicht angeboten", false},
    {"LoginDemandedWithUnknownMechanismsOnly", "h:587",
     upToSender({ehlo("250-STARTTLS\r\n"), kStartTls, ehlo("250-AUTH CRAM-MD5 XOAUTH2\r\n")}, "530 no\r\n"),
     TlsFailure::None, {TlsTrust::Verified}, false, "SMTP Error! Anmeldung verlangt, kein bekanntes Verfahren", false},
    {"PasswordRefused", "h:587",
     {standardDialogue()[0], ehlo("250-STARTTLS\r\n"), kStartTls, ehlo("250-AUTH PLAIN\r\n"),
      {"AUTH PLAIN ", {"535 5.7.8 Authentication credentials invalid\r\n"}}},
     TlsFailure::None, {TlsTrust::Verified}, true, "SMTP Error! Passwort abgelehnt", false},
    {"ChallengeNotBase64", "h:587",
     {standardDialogue()[0], ehlo("250-STARTTLS\r\n"), kStartTls, ehlo("250-AUTH LOGIN\r\n"),
      {"AUTH LOGIN\r\n", {"334 Username:\r\n"}}},
     TlsFailure::None, {TlsTrust::Verified}, true, "SMTP Error! Ungültige Anmeldeaufforderung", false},
    {"ChallengeAnsweredWithAnotherCode", "h:587",
     {standardDialogue()[0], ehlo("250-STARTTLS\r\n"), kStartTls, ehlo("250-AUTH LOGIN\r\n"),
      {"AUTH LOGIN\r\n", {"504 not here\r\n"}}},
     TlsFailure::None, {TlsTrust::Verified}, true, "SMTP Error! Falscher Rückgabewert", false},
    {"StartTlsRefused", "h", {standardDialogue()[0], ehlo("250-STARTTLS\r\n"), {"STARTTLS\r\n", {"454 not now\r\n"}}},
     TlsFailure::None, {}, false, "SMTP Error! Falscher Rückgabewert", false},
};

class SecureDialogueTest : public MailWindowTest, public ::testing::WithParamInterface<SecureCase> {
 protected:
  SecureDialogueTest() {
    app.setLoginHandler([this](const forms::LoginQuestion& q) -> std::optional<forms::LoginAnswer> {
      questions.push_back(q);
      if (answers.empty()) return std::nullopt;
      auto a = answers.front();
      answers.erase(answers.begin());
      return a;
    });
  }
  mailfenster& openWith(const SecureCase& c) {
    server.script = c.script;
    mailfenster& w = open();
    socket().certificateFault = c.certificateFault;
    w.Text1.userEdited(c.server);
    w.Text3.userEdited(kUser);
    return w;
  }
  // Shows the window, lets the server play the script, and sends to it as the user.
  mailfenster& sendWith(const std::vector<Exchange>& script, const std::string& serverText) {
    mailfenster& w = mail.get();
    w.Show();
    server.script = script;
    server.attach(socket());
    w.Text1.userEdited(serverText);
    w.Text3.userEdited(kUser);
    w.Command1.userPushed();
    return w;
  }
  std::vector<forms::LoginQuestion> questions;
  std::vector<std::optional<forms::LoginAnswer>> answers{forms::LoginAnswer{kUser, kPassword, false}};
};

TEST_P(SecureDialogueTest, EndsWithTheStatusAndResultOfTheCase) {
  const SecureCase& c = GetParam();
  mailfenster& w = openWith(c);
  w.Command1.userPushed();

  EXPECT_EQ(w.Label7.Caption(), c.status);
  EXPECT_EQ(endCalls, c.sent ? 1 : 0);
  EXPECT_EQ(server.faults, std::vector<std::string>{});
  EXPECT_EQ(socket().tlsStarts, c.handshakes);
  ASSERT_EQ(questions.size(), c.askedForLogin ? 1u : 0u);
  if (c.askedForLogin) {
    EXPECT_EQ(questions[0].user, kUser);
    EXPECT_FALSE(questions[0].canRemember);  // no keyring in this run
  }
  // Everything the script holds was said, and nothing after it.
  EXPECT_EQ(socket().sends.size(), c.script.size() - 1);
  // The password never shows, and never goes out unless the login was asked for.
  for (const std::string& shown : toolkit.repaints) EXPECT_EQ(shown.find(kPassword), std::string::npos) << shown;
  if (!c.askedForLogin) {
    for (const std::string& sent : socket().sends) EXPECT_EQ(sent.rfind("AUTH", 0), std::string::npos) << sent;
  }
  EXPECT_EQ(socket().State(), net::SocketState::Closed);
  EXPECT_FALSE(w.smtp.Sending());
}

INSTANTIATE_TEST_SUITE_P(Dialogues, SecureDialogueTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SecureDialogueTest, ACancelledLoginSendsNothingMore) {
  answers = {std::nullopt};
  mailfenster& w = openWith(kCases[0]);
  server.script.erase(server.script.begin() + 4, server.script.end());
  server.attach(socket());
  w.Command1.userPushed();
  EXPECT_EQ(w.Label7.Caption(), "Anmeldung abgebrochen");
  EXPECT_EQ(socket().sends.size(), 3u);  // EHLO, STARTTLS, EHLO
  EXPECT_EQ(messageBoxes, std::vector<std::string>{"Velmora|Fehler beim Versenden aufgetreten"});
}

TEST_F(SecureDialogueTest, AGivenPasswordServesTheRunAndARefusedOneIsAskedForAgain) {
  // Each round logs in and then fails at the sender, so the window stays for the next one.
  const auto accepted = upToSender(
      {ehlo("250-STARTTLS\r\n"), kStartTls, ehlo("250-AUTH PLAIN\r\n"), {"AUTH PLAIN ", {"235 ok\r\n"}}},
      "550 not you\r\n");
  const std::vector<Exchange> refused{standardDialogue()[0], ehlo("250-STARTTLS\r\n"), kStartTls,
                                      ehlo("250-AUTH PLAIN\r\n"), {"AUTH PLAIN ", {"535 no\r\n"}}};
  answers = {forms::LoginAnswer{kUser, kPassword, false}, forms::LoginAnswer{kUser, "neu", false}};
  struct Round {
    std::vector<Exchange> script;
    std::size_t questionsAfter;
    std::string status;
  };
  // Asked once; the run's password serves the second send; once refused, the next send asks again.
  const Round rounds[] = {{accepted, 1, kWrongReply},
                          {accepted, 1, kWrongReply},
                          {refused, 1, "SMTP Error! Passwort abgelehnt"},
                          {refused, 2, "SMTP Error! Passwort abgelehnt"}};
  for (const Round& r : rounds) {
    EXPECT_EQ(sendWith(r.script, "h:587").Label7.Caption(), r.status);
    EXPECT_EQ(questions.size(), r.questionsAfter);
  }
  EXPECT_EQ(server.faults, std::vector<std::string>{});
}

// A keyring that the test fills and reads.
class MemoryKeyring : public secrets::Keyring {
 public:
  explicit MemoryKeyring(std::map<std::string, std::string>& items) : items_(items) {}
  bool available() override { return true; }
  std::optional<std::string> lookup(const std::string& server, const std::string& user) override {
    auto found = items_.find(server + "|" + user);
    if (found == items_.end()) return std::nullopt;
    return found->second;
  }
  bool store(const std::string& server, const std::string& user, const std::string& password) override {
    items_[server + "|" + user] = password;
    return true;
  }

 private:
  std::map<std::string, std::string>& items_;
};

TEST_F(SecureDialogueTest, RememberedPasswordsComeFromTheKeyringWithoutAsking) {
  std::map<std::string, std::string> keyring;
  secrets::PasswordStore store(std::make_unique<MemoryKeyring>(keyring));
  services.passwords = &store;
  // Logged in, then refused at the sender, so the window stays.
  const auto script = upToSender(
      {ehlo("250-STARTTLS\r\n"), kStartTls, ehlo("250-AUTH PLAIN\r\n"), kAuthPlainAccepted}, "550 not you\r\n");
  answers = {forms::LoginAnswer{kUser, kPassword, true}};
  sendWith(script, "h:587");
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_TRUE(questions[0].canRemember);
  EXPECT_EQ(keyring, (std::map<std::string, std::string>{{"h:587|" + kUser, kPassword}}));

  // A new run: nothing given in it yet, the keyring's password serves.
  secrets::PasswordStore nextRun(std::make_unique<MemoryKeyring>(keyring));
  services.passwords = &nextRun;
  mail.unload();
  EXPECT_EQ(sendWith(script, "h:587").Label7.Caption(), kWrongReply);
  EXPECT_EQ(questions.size(), 1u);
  EXPECT_EQ(socket().sends[3], kAuthPlainAccepted.expect);
  EXPECT_EQ(server.faults, std::vector<std::string>{});
}

TEST_F(SecureDialogueTest, AWrongPasswordIsNeverStored) {
  std::map<std::string, std::string> keyring;
  secrets::PasswordStore store(std::make_unique<MemoryKeyring>(keyring));
  services.passwords = &store;
  answers = {forms::LoginAnswer{kUser, kPassword, true}};
  const mailfenster& w = sendWith({standardDialogue()[0], ehlo("250-STARTTLS\r\n"), kStartTls,
                                   ehlo("250-AUTH PLAIN\r\n"), {"AUTH PLAIN ", {"535 no\r\n"}}},
                                  "h:587");
  EXPECT_EQ(w.Label7.Caption(), "SMTP Error! Passwort abgelehnt");
  EXPECT_TRUE(keyring.empty());
}

}  // namespace
}  // namespace velmora::mail::test
