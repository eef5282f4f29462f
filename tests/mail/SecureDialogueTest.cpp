// The steps around the plain dialogue that a mail provider asks for: EHLO's offers, STARTTLS or TLS
// from the start by the port's role, and AUTH with the password from the user or the store. The
// window runs headless on the manual loop; the socket is scripted and plays the handshake's outcome,
// the login dialog is answered by the test. Real TLS is tested over real sockets in the net tests.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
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
    // Port 25 is a mail exchanger's: a login is given only when the server refuses the sender
    // without one, and then in the same connection.
    {"Port25AuthOfferedAndNotNeeded", "h",
     dialogue({ehlo("250-STARTTLS\r\n250-AUTH LOGIN PLAIN\r\n"), kStartTls, ehlo("250-AUTH LOGIN PLAIN\r\n")}),
     TlsFailure::None, {TlsTrust::Opportunistic}, false, kSent, true},
    {"Port25LoginDemandedWith530", "h",
     dialogue({ehlo("250-STARTTLS\r\n250-AUTH LOGIN PLAIN\r\n"), kStartTls, ehlo("250-AUTH LOGIN PLAIN\r\n"),
               {"mail from: ", {"530 5.7.0 Authentication required\r\n"}}, kAuthPlainAccepted}),
     TlsFailure::None, {TlsTrust::Opportunistic}, true, kSent, true},
    {"Port25LoginDemandedWithAnother5xx", "h",
     dialogue({ehlo("250-STARTTLS\r\n250-AUTH PLAIN\r\n"), kStartTls, ehlo("250-AUTH PLAIN\r\n"),
               {"mail from: ", {"550 5.7.0 Authentication Required for relaying\r\n"}}, kAuthPlainAccepted}),
     TlsFailure::None, {TlsTrust::Opportunistic}, true, kSent, true},
    {"Port25SenderRefusedForAnotherReason", "h",
     upToSender({ehlo("250-STARTTLS\r\n250-AUTH PLAIN\r\n"), kStartTls, ehlo("250-AUTH PLAIN\r\n")},
                "550 5.7.1 Sender address rejected\r\n"),
     TlsFailure::None, {TlsTrust::Opportunistic}, false, kWrongReply, false},
    {"Port25PasswordRefusedAfter530", "h",
     {standardDialogue()[0], ehlo("250-STARTTLS\r\n250-AUTH PLAIN\r\n"), kStartTls, ehlo("250-AUTH PLAIN\r\n"),
      {"mail from: ", {"530 5.7.0 Authentication required\r\n"}},
      {"AUTH PLAIN ", {"535 Incorrect authentication data\r\n"}}},
     TlsFailure::None, {TlsTrust::Opportunistic}, true, "SMTP Error! Passwort abgelehnt", false},
    // A second refusal after the login is the server's last word.
    {"Port25SenderRefusedAgainAfterTheLogin", "h",
     {standardDialogue()[0], ehlo("250-STARTTLS\r\n250-AUTH PLAIN\r\n"), kStartTls, ehlo("250-AUTH PLAIN\r\n"),
      {"mail from: ", {"530 5.7.0 Authentication required\r\n"}}, kAuthPlainAccepted,
      {"mail from: ", {"530 5.7.0 Authentication required\r\n"}}},
     TlsFailure::None, {TlsTrust::Opportunistic}, true, kWrongReply, false},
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
  const mailfenster& w = sendWith({standardDialogue()[0], ehlo("250-STARTTLS\r\n"), kStartTls,
                                   ehlo("250-AUTH PLAIN\r\n")},
                                  "h:587");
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

// A keyring that the test fills and reads. It answers through the loop after answerMs of loop time,
// as a keyring that must first be unlocked does, or never (answerMs < 0); each call is noted in the
// test's log of events.
class MemoryKeyring : public secrets::Keyring {
 public:
  struct Script {
    int answerMs = 0;
    bool refuseStore = false;
  };
  using Schedule = std::function<void(int ms, std::function<void()>)>;
  MemoryKeyring(Schedule schedule, std::map<std::string, std::string>& items, Script script,
                std::vector<std::string>& events)
      : schedule_(std::move(schedule)), items_(items), script_(script), events_(events) {}
  void lookup(const std::string& server, const std::string& user, std::function<void(Answer)> done) override {
    events_.push_back("lookup " + server);
    later([this, key = server + "|" + user, done = std::move(done)] {
      auto found = items_.find(key);
      done(Answer{true, found == items_.end() ? std::nullopt : std::optional(found->second)});
    });
  }
  void store(const std::string& server, const std::string& user, const std::string& password,
             std::function<void(bool)> done) override {
    events_.push_back("store " + server);
    later([this, key = server + "|" + user, password, done = std::move(done)] {
      if (!script_.refuseStore) items_[key] = password;
      done(!script_.refuseStore);
    });
  }

 private:
  void later(std::function<void()> answer) {
    if (script_.answerMs >= 0) schedule_(script_.answerMs, std::move(answer));
  }
  Schedule schedule_;
  std::map<std::string, std::string>& items_;
  Script script_;
  std::vector<std::string>& events_;
};

class KeyringTest : public SecureDialogueTest {
 protected:
  // A run whose password store has the test's keyring behind it.
  void newRun(MemoryKeyring::Script script = {}) {
    store = std::make_unique<secrets::PasswordStore>(std::make_unique<MemoryKeyring>(
        [this](int ms, std::function<void()> fn) { at(ms, std::move(fn)); }, keyring, script, events));
    services.passwords = store.get();
    mail.unload();
    server.onCommand = [this](const std::string& text) { events.push_back("C: " + text.substr(0, text.find_first_of(" \r"))); };
  }
  std::map<std::string, std::string> keyring;
  std::vector<std::string> events;
  std::unique_ptr<secrets::PasswordStore> store;
};

const std::vector<Exchange> kLoginAndSend = dialogue(
    {ehlo("250-STARTTLS\r\n"), kStartTls, ehlo("250-AUTH PLAIN\r\n"), kAuthPlainAccepted});

TEST_F(KeyringTest, APasswordToRememberIsStoredOnlyOnceTheServerHasAcceptedTheMessage) {
  newRun({.answerMs = 700});
  answers = {forms::LoginAnswer{kUser, kPassword, true}};
  const mailfenster& w = sendWith(kLoginAndSend, "h:587");
  EXPECT_EQ(w.Label7.Caption(), kSent);
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_TRUE(questions[0].canRemember);
  EXPECT_EQ(events, (std::vector<std::string>{"C: EHLO", "C: STARTTLS", "C: EHLO", "lookup h:587", "C: AUTH", "C: mail",
                                              "C: rcpt", "C: data", "C: From:", "store h:587", "C: quit"}));
  EXPECT_EQ(keyring, (std::map<std::string, std::string>{{"h:587|" + kUser, kPassword}}));
  EXPECT_EQ(server.faults, std::vector<std::string>{});

  // The next run finds it there and asks nobody.
  newRun();
  EXPECT_EQ(sendWith(kLoginAndSend, "h:587").Label7.Caption(), kSent);
  EXPECT_EQ(questions.size(), 1u);
  EXPECT_EQ(socket().sends[3], kAuthPlainAccepted.expect);
  EXPECT_EQ(server.faults, std::vector<std::string>{});
}

TEST_F(KeyringTest, TheWindowGoesOnWhileTheKeyringIsAwaitedUnderTheReplyTimeOut) {
  struct Case {
    const char* name;
    MemoryKeyring::Script script;
    std::vector<Exchange> exchanges;
    std::string status;
    bool stored;
  };
  const auto upToLogin = std::vector<Exchange>{standardDialogue()[0], ehlo("250-STARTTLS\r\n"), kStartTls,
                                               ehlo("250-AUTH PLAIN\r\n")};
  const Case cases[] = {
      // Answered after 3 s of an unlock prompt: 15 ticks of the wait have moved the bar meanwhile.
      {"SlowKeyring", {.answerMs = 3000}, kLoginAndSend, kSent, true},
      // Silent past the 1 s time-out: the send ends there, and no password goes out.
      {"SilentKeyring", {.answerMs = -1}, upToLogin, "SMTP Error! Schlüsselbund antwortet nicht", false},
      // The message went out; only the password stayed behind, and the status line says so.
      {"StoreRefused", {.refuseStore = true}, kLoginAndSend, "Verschickt, Passwort nicht gespeichert", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    keyring.clear();
    newRun(c.script);
    answers = {forms::LoginAnswer{kUser, kPassword, true}};
    mailfenster& w = mail.get();
    w.Show();
    w.Text8.userEdited(c.script.answerMs < 0 ? "1" : "20");
    int mostTicks = 0;
    bool otherWindowTicked = false;
    w.Timer1.onTimer = [&w, &mostTicks, tick = w.Timer1.onTimer] {
      tick();
      mostTicks = std::max(mostTicks, static_cast<int>(w.smtp.WaitTicks()));
    };
    // Something of another window, due while the keyring is awaited.
    at(500, [&] { otherWindowTicked = true; });
    sendWith(c.exchanges, "h:587");
    EXPECT_EQ(w.Label7.Caption(), c.status);
    EXPECT_EQ(keyring.empty(), !c.stored);
    if (c.script.answerMs != 0) {
      EXPECT_TRUE(otherWindowTicked);
      EXPECT_GE(mostTicks, c.script.answerMs > 0 ? c.script.answerMs / 200 - 1 : 6);
    }
    if (c.script.answerMs < 0) {
      for (const std::string& sent : socket().sends) EXPECT_EQ(sent.rfind("AUTH", 0), std::string::npos) << sent;
    }
    EXPECT_EQ(server.faults, std::vector<std::string>{});
    EXPECT_FALSE(w.smtp.Sending());
  }
}

// The window closed while the keyring is awaited: the send ends, and the keyring's late answer finds
// nothing of the window to touch.
TEST_F(KeyringTest, ALateAnswerAfterTheWindowHasClosedTouchesNothing) {
  newRun({.answerMs = 2000});
  mailfenster& w = mail.get();
  w.Show();
  at(500, [&w] { w.closeBoxClicked(); });
  sendWith(kLoginAndSend, "h:587");
  EXPECT_FALSE(mail.exists());
  EXPECT_EQ(events, (std::vector<std::string>{"C: EHLO", "C: STARTTLS", "C: EHLO", "lookup h:587"}));
  loop.advance(3000);
  EXPECT_TRUE(questions.empty());
  EXPECT_EQ(messageBoxes, std::vector<std::string>{});
  EXPECT_EQ(endCalls, 0);
}

TEST_F(KeyringTest, AWrongPasswordIsNeverStored) {
  newRun();
  answers = {forms::LoginAnswer{kUser, kPassword, true}};
  const mailfenster& w = sendWith({standardDialogue()[0], ehlo("250-STARTTLS\r\n"), kStartTls,
                                   ehlo("250-AUTH PLAIN\r\n"), {"AUTH PLAIN ", {"535 no\r\n"}}},
                                  "h:587");
  EXPECT_EQ(w.Label7.Caption(), "SMTP Error! Passwort abgelehnt");
  EXPECT_TRUE(keyring.empty());
  // Nor one that logged in but whose message the server would not take.
  newRun();
  sendWith(upToSender({ehlo("250-STARTTLS\r\n"), kStartTls, ehlo("250-AUTH PLAIN\r\n"), kAuthPlainAccepted},
                      "550 not you\r\n"),
           "h:587");
  EXPECT_TRUE(keyring.empty());
  EXPECT_EQ(server.faults, std::vector<std::string>{});
}

}  // namespace
}  // namespace velmora::mail::test
