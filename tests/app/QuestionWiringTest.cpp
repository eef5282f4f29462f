// How the program answers its view's questions, headless: the application's windows with the
// scripted view, which puts each kind of question through the view's desk as the real view does;
// the forms runtime's yes/no box is answered by the harness. Real: the desk, the program's answers,
// the window code. Faked: the view's page, the shell, the loop.

#include <string>
#include <vector>

#include "mainwindow/MainWindowFixture.h"

namespace velmora::app {
namespace {

using Call = shell::RecordingShell::Call;

class QuestionWiringTest : public testing::MainWindowFixture {
 protected:
  QuestionWiringTest() { h.shell.programs["magnet"] = "Transmission"; }
  static html::PageQuestion certificate() {
    html::CertificateProblem problem;
    problem.host = "router.example";
    problem.faults = {html::CertificateFault::UnknownIssuer};
    return problem;
  }
  static html::PageQuestion permission() {
    return html::PermissionRequest{"https://karte.example:443", "karte.example", html::Permission::Location, ""};
  }
  // Puts a question and lets the loop ask it.
  std::size_t put(const html::PageQuestion& question) {
    const std::size_t n = view().putQuestion(question);
    h.loop.runPosted();
    return n;
  }
};

TEST_F(QuestionWiringTest, EachKindIsAskedInItsOwnWordsAndTheAnswerReachesTheView) {
  const struct {
    const char* name;
    html::PageQuestion question;
    const char* beginning;
  } kinds[] = {
      {"certificate", certificate(), "Die Verbindung zu router.example ist nicht sicher:"},
      {"permission", permission(), "Die Seite karte.example möchte Ihren Standort erfahren."},
      {"resend", html::FormResend{"https://shop.example/kasse"}, "Die Seite enthält gesendete Formulardaten."},
      {"link", html::LinkForOtherProgram{"magnet:?xt=urn:btih:1"}, "Die Seite möchte diesen Link"},
  };
  for (const bool yes : {false, true}) {
    h.answerYes = yes;
    for (const auto& kind : kinds) {
      SCOPED_TRACE(std::string(kind.name) + (yes ? " yes" : " no"));
      h.questions.clear();
      // A site's answer holds for the run: each round asks another site.
      html::PageQuestion question = kind.question;
      if (auto* request = std::get_if<html::PermissionRequest>(&question)) request->site += yes ? "1" : "0";
      const std::size_t n = put(question);
      ASSERT_EQ(h.questions.size(), 1u);
      EXPECT_TRUE(h.questions[0].starts_with(kind.beginning)) << h.questions[0];
      ASSERT_TRUE(view().answers.contains(n));
      EXPECT_EQ(view().answers[n], yes);
    }
  }
  EXPECT_EQ(h.shell.calls, (std::vector<Call>{{"openUri", {"magnet:?xt=urn:btih:1"}}}));
}

// A box waits for the user in a loop of its own, where the page goes on: what it asks meanwhile is
// not shown over the open box but after it, and a link for another program is let go.
TEST_F(QuestionWiringTest, QuestionsThatComeWhileABoxIsOpenWaitTheirTurnOrAreLetGo) {
  std::size_t permissionAsked = 0;
  std::size_t linkAsked = 0;
  int depth = 0;
  h.whileAsked = [&] {
    ++depth;
    if (h.questions.size() == 1) {
      permissionAsked = view().putQuestion(permission());
      linkAsked = view().followLinkForOtherProgram("magnet:?xt=urn:btih:2");
      h.loop.runPosted();
    }
    EXPECT_EQ(depth, 1) << "a box was opened over another";
    --depth;
  };
  const std::size_t first = put(certificate());
  EXPECT_EQ(view().answers.at(linkAsked), false);
  EXPECT_EQ(view().answers.at(first), false);
  ASSERT_EQ(h.questions.size(), 2u);
  EXPECT_TRUE(h.questions[1].starts_with("Die Seite karte.example")) << h.questions[1];
  EXPECT_TRUE(view().answers.contains(permissionAsked));
  EXPECT_TRUE(h.shell.calls.empty());
}

TEST_F(QuestionWiringTest, AMailLinkFillsTheMailWindowWithoutAQuestion) {
  const std::size_t n = view().followLinkForOtherProgram("mailto:anna@example.org?subject=Hallo");
  h.loop.runPosted();
  EXPECT_TRUE(h.questions.empty());
  ASSERT_TRUE(windows.mailWindow.exists());
  EXPECT_EQ(windows.mailWindow->Text5.Text(), "anna@example.org");
  EXPECT_EQ(windows.mailWindow->Text6.Text(), "Hallo");
  EXPECT_TRUE(view().answers.at(n));
}

}  // namespace
}  // namespace velmora::app
