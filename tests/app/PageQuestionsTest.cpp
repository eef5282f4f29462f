// The program's answers to the questions a page puts: the texts of its message boxes, and what it
// remembers of a site's answers for the run. The forms runtime's yes/no box, whose default is no,
// is answered by the harness; no view is involved.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/PageQuestions.h"
#include "support/Harness.h"

namespace velmora::app {
namespace {

using html::CertificateFault;
using html::Permission;

class PageQuestionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("TZ", "UTC", 1);
    tzset();
  }

  static html::CertificateProblem problem(std::vector<CertificateFault> faults, bool mayConnect = true) {
    html::CertificateProblem p;
    p.host = "router.fritz.box";
    p.faults = std::move(faults);
    p.subject = "CN=router.fritz.box";
    p.issuer = "CN=router.fritz.box";
    p.validFrom = 1767225600;   // 1 January 2026, 00:00 UTC
    p.validUntil = 1798761599;  // 31 December 2026, 23:59:59 UTC
    p.sha256 = "AB:CD";
    p.mayConnectAnyway = mayConnect;
    return p;
  }
  static html::PermissionRequest request(Permission kind, std::string site = "https://karte.example:443") {
    return {std::move(site), "karte.example", kind, ""};
  }

  testing::Harness h;
  ExternalLinks links{h.app, h.shell, [](const mail::MailtoLink&) {}};
  PageQuestions questions{h.app, links};
  // The yes/no boxes shown, answered by the harness: no, the default, unless a test says yes.
  std::vector<std::string>& asked = h.questions;
};

// A box closed without an answer gives the default, which must be the safe one.
TEST_F(PageQuestionsTest, EveryQuestionOffersJaAndNeinWithNoAsTheDefault) {
  std::vector<std::string> offered;
  int preset = -1;
  h.app.setChoiceHandler([&](const std::string&, const std::vector<std::string>& answers, int defaultAnswer) {
    offered = answers;
    preset = defaultAnswer;
    return defaultAnswer;
  });
  EXPECT_FALSE(questions.formResend("https://shop.example/kasse"));
  EXPECT_EQ(offered, (std::vector<std::string>{"Ja", "Nein"}));
  EXPECT_EQ(preset, 1);
}

TEST_F(PageQuestionsTest, ACertificateProblemNamesHostReasonsAndCertificateAndAsksWhetherToConnect) {
  EXPECT_FALSE(questions.certificate(problem({CertificateFault::UnknownIssuer, CertificateFault::Expired})));
  h.answerYes = true;
  EXPECT_TRUE(questions.certificate(problem({CertificateFault::WrongHost})));
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0],
            "Die Verbindung zu router.fritz.box ist nicht sicher:\n"
            "\nDas Zertifikat wurde von keiner vertrauenswürdigen Stelle ausgestellt (es ist zum Beispiel selbst "
            "signiert).\nDas Zertifikat ist abgelaufen.\n"
            "\nAusgestellt für: CN=router.fritz.box\nAusgestellt von: CN=router.fritz.box"
            "\nGültig vom 01.01.2026 00:00 bis 31.12.2026 23:59\nSHA-256-Fingerabdruck:\nAB:CD\n"
            "\nJemand könnte sich als router.fritz.box ausgeben. Trotzdem verbinden?");
  EXPECT_NE(asked[1].find("Das Zertifikat gilt nicht für router.fritz.box."), std::string::npos);
  EXPECT_TRUE(h.messageBoxes.empty());
}

TEST_F(PageQuestionsTest, ARevokedOrInsecureCertificateIsExplainedWithoutAChoice) {
  for (const CertificateFault fault : {CertificateFault::Revoked, CertificateFault::InsecureAlgorithm}) {
    h.answerYes = true;
    EXPECT_FALSE(questions.certificate(problem({fault}, false)));
  }
  EXPECT_TRUE(asked.empty());
  ASSERT_EQ(h.messageBoxes.size(), 2u);
  EXPECT_NE(h.messageBoxes[0].find("Das Zertifikat wurde widerrufen."), std::string::npos);
  EXPECT_NE(h.messageBoxes[1].find("Das Zertifikat verwendet ein unsicheres Verfahren."), std::string::npos);
  for (const std::string& box : h.messageBoxes) {
    EXPECT_TRUE(box.starts_with("Velmora|Die Verbindung zu router.fritz.box ist nicht sicher:")) << box;
    EXPECT_TRUE(box.ends_with("\n\nDie Seite wird nicht geladen.")) << box;
  }
}

TEST_F(PageQuestionsTest, EachKindOfPermissionIsAskedInWordsOfItsOwn) {
  const std::pair<Permission, const char*> kinds[] = {
      {Permission::Location, "Ihren Standort erfahren"},
      {Permission::Notifications, "Ihnen Benachrichtigungen anzeigen"},
      {Permission::Camera, "Ihre Kamera verwenden"},
      {Permission::Microphone, "Ihr Mikrofon verwenden"},
      {Permission::CameraAndMicrophone, "Ihre Kamera und Ihr Mikrofon verwenden"},
      {Permission::Screen, "Ihren Bildschirm aufnehmen"},
      {Permission::ProtectedContent, "kopiergeschützte Inhalte abspielen"},
      {Permission::Clipboard, "die Zwischenablage lesen"},
  };
  for (const auto& [kind, wish] : kinds)
    EXPECT_EQ(PageQuestions::permissionQuestion(request(kind)),
              std::string("Die Seite karte.example möchte ") + wish + ". Erlauben?");
  html::PermissionRequest data = request(Permission::SiteData, "https://zeitung.example:443");
  data.host = "zeitung.example";
  data.otherHost = "kommentare.example";
  EXPECT_EQ(PageQuestions::permissionQuestion(data),
            "Die Seite kommentare.example möchte auf zeitung.example ihre Cookies und gespeicherten Daten nutzen. "
            "Erlauben?");
}

TEST_F(PageQuestionsTest, ASitesAnswerHoldsForTheRunAndOnlyForItsSiteAndKind) {
  EXPECT_FALSE(questions.permission(request(Permission::Location)));
  h.answerYes = true;
  // Told no once, the site is not asked again, however often it asks.
  EXPECT_FALSE(questions.permission(request(Permission::Location)));
  EXPECT_FALSE(questions.permission(request(Permission::Location)));
  EXPECT_EQ(asked.size(), 1u);
  // Another kind, and the same host under another scheme, are asked for themselves.
  EXPECT_TRUE(questions.permission(request(Permission::Notifications)));
  EXPECT_TRUE(questions.permission(request(Permission::Location, "http://karte.example:80")));
  EXPECT_EQ(asked.size(), 3u);
  h.answerYes = false;
  EXPECT_TRUE(questions.permission(request(Permission::Notifications)));
  EXPECT_EQ(asked.size(), 3u);
}

TEST_F(PageQuestionsTest, TheListOfDevicesFollowsTheAnswerForCameraAndMicrophone) {
  EXPECT_FALSE(questions.permission(request(Permission::DeviceList)));
  EXPECT_TRUE(asked.empty()) << "the list of devices is never asked about by itself";
  h.answerYes = true;
  EXPECT_TRUE(questions.permission(request(Permission::CameraAndMicrophone)));
  EXPECT_TRUE(questions.permission(request(Permission::DeviceList)));
  EXPECT_TRUE(questions.permission(request(Permission::Camera)));
  EXPECT_TRUE(questions.permission(request(Permission::Microphone)));
  EXPECT_EQ(asked.size(), 1u);
}

TEST_F(PageQuestionsTest, ResendingAFormIsAskedEachTimeWithNoAsDefault) {
  EXPECT_FALSE(questions.formResend("https://shop.example/kasse"));
  h.answerYes = true;
  EXPECT_TRUE(questions.formResend("https://shop.example/kasse"));
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_TRUE(asked[0].starts_with("Die Seite enthält gesendete Formulardaten. Erneut senden?")) << asked[0];
}

// A page that does not answer is asked about in a box that holds nothing up: the question is answered
// when the user chooses, and the box goes when the question is withdrawn. The desk is real; the box is
// the test's, which keeps what it was shown and whether it was taken down.
TEST_F(PageQuestionsTest, APageThatDoesNotAnswerIsAskedAboutInABoxThatWaitsForTheUserBesideTheWindows) {
  struct Shown {
    std::string text;
    std::vector<std::string> answers;
    int preset = -1;
    std::function<void(int)> answered;
    std::shared_ptr<bool> closed = std::make_shared<bool>(false);
  };
  std::vector<Shown> boxes;
  struct Box : forms::OpenBox {
    std::shared_ptr<bool> closed;
    ~Box() override { *closed = true; }
  };
  h.app.setOpenChoiceHandler([&](const std::string& text, const std::vector<std::string>& answers, int preset,
                                 std::function<void(int)> answered) {
    boxes.push_back({text, answers, preset, std::move(answered)});
    auto box = std::make_unique<Box>();
    box->closed = boxes.back().closed;
    return box;
  });
  html::QuestionDesk desk(h.loop, [&](const html::Question& q) {
    questions.answer(q);
    return true;
  });
  std::vector<bool> told;
  const auto put = [&] { return desk.put(html::PageNotAnswering{"spiel.example"}, [&](bool end) { told.push_back(end); }); };

  put();
  h.loop.runPosted();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Die Seite spiel.example reagiert nicht. Warten oder die Seite beenden?");
  EXPECT_EQ(boxes[0].answers, (std::vector<std::string>{"Warten", "Beenden"}));
  EXPECT_EQ(boxes[0].answers.at(static_cast<std::size_t>(boxes[0].preset)), "Warten");
  EXPECT_TRUE(told.empty()) << "the answer waits for the user";
  EXPECT_TRUE(asked.empty()) << "no modal box";
  boxes[0].answered(0);
  EXPECT_EQ(told, std::vector<bool>{false});
  EXPECT_TRUE(*boxes[0].closed);

  put();
  h.loop.runPosted();
  ASSERT_EQ(boxes.size(), 2u);
  boxes[1].answered(1);
  EXPECT_EQ(told, (std::vector<bool>{false, true}));

  const html::Ticket withdrawn = put();
  h.loop.runPosted();
  ASSERT_EQ(boxes.size(), 3u);
  desk.withdraw(withdrawn);
  EXPECT_TRUE(*boxes[2].closed);
  EXPECT_EQ(told, (std::vector<bool>{false, true, false}));
}

// Keeping a login offers three answers, "Nicht jetzt" the default; only "Nie" records the site, and
// only "Speichern" keeps the login. A known user's new password is asked about in words of its own.
TEST_F(PageQuestionsTest, KeepingALoginIsAskedWithNotNowAsTheDefaultAndNeverRecordsTheSite) {
  std::vector<std::string> texts;
  std::vector<std::vector<std::string>> offered;
  int chosen = -1;
  h.app.setChoiceHandler([&](const std::string& text, const std::vector<std::string>& answers, int defaultAnswer) {
    texts.push_back(text);
    offered.push_back(answers);
    return chosen < 0 ? defaultAnswer : chosen;
  });
  int nevers = 0;
  const html::SavingPassword saving{"konto.example", "anna", false, false, [&] { ++nevers; }};
  struct Row {
    int chosen;
    bool kept;
    int nevers;
  };
  const Row rows[] = {{-1, false, 0}, {0, true, 0}, {1, false, 0}, {2, false, 1}};
  for (const Row& row : rows) {
    chosen = row.chosen;
    nevers = 0;
    EXPECT_EQ(questions.savePassword(saving), row.kept) << row.chosen;
    EXPECT_EQ(nevers, row.nevers) << row.chosen;
  }
  EXPECT_EQ(texts[0], "Passwort für konto.example speichern? Benutzer: anna");
  EXPECT_EQ(offered[0], (std::vector<std::string>{"Speichern", "Nicht jetzt", "Nie für diese Seite"}));

  chosen = -1;
  html::SavingPassword update = saving;
  update.update = true;
  EXPECT_FALSE(questions.savePassword(update));
  EXPECT_EQ(texts.back(), "Passwort für anna auf konto.example ändern?");
  EXPECT_EQ(offered.back(), (std::vector<std::string>{"Ändern", "Nicht jetzt"}));

  html::SavingPassword plain = saving;
  plain.unencrypted = true;
  questions.savePassword(plain);
  EXPECT_EQ(texts.back(), "Passwort für konto.example speichern? Benutzer: anna\n\n"
                          "Die Seite ist nicht verschlüsselt: das Passwort wird lesbar gesendet.");
}

}  // namespace
}  // namespace velmora::app
