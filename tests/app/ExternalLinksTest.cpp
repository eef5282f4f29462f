// How the program answers a page's links for other programs, headless: the forms runtime without a
// toolkit, the test answering its message boxes, and a recording shell that knows the desktop's
// programs by scheme. The mail window is stood in for by the function that would fill it.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/ExternalLinks.h"
#include "platform/forms/Application.h"
#include "platform/forms/ManualLoop.h"
#include "platform/shell/RecordingShell.h"

namespace velmora::app {
namespace {

using Call = shell::RecordingShell::Call;

class ExternalLinksTest : public ::testing::Test {
 protected:
  // Only magnet has a desktop program by default; one test adds mailto, and tel stays without one.
  ExternalLinksTest() {
    shell.programs["magnet"] = "Transmission";
    // Boxes are kept as "title|text" so a single string comparison checks both.
    app.setMessageBoxHandler([this](const std::string& title, const std::string& text) {
      boxes.push_back(title + "|" + text);
    });
    // Checks the Ja/Nein answers with "Nein" as the default, lets a test act through whileAsking
    // while the question is open, then returns answer.
    app.setChoiceHandler([this](const std::string& text, const std::vector<std::string>& answers, int defaultAnswer) {
      questions.push_back(text);
      EXPECT_EQ(answers, (std::vector<std::string>{"Ja", "Nein"}));
      EXPECT_EQ(defaultAnswer, 1);
      if (whileAsking) whileAsking();
      return answer;
    });
  }

  forms::ManualLoop loop;
  forms::Application app{loop, nullptr};
  shell::RecordingShell shell;
  std::vector<mail::MailtoLink> mails;
  // Declared after app, shell and mails, which it uses; mailto links land in mails instead of a
  // window.
  ExternalLinks links{app, shell, [this](const mail::MailtoLink& link) { mails.push_back(link); }};
  std::vector<std::string> boxes;
  std::vector<std::string> questions;
  // Index into the answers: 0 "Ja", 1 "Nein", so links are refused until a test sets 0.
  int answer = 1;
  std::function<void()> whileAsking;
};

TEST_F(ExternalLinksTest, AskAndHandTheLinkToTheDesktopOnlyOnYes) {
  const std::string magnet = "magnet:?xt=urn:btih:0123456789abcdef";
  // Answered "Nein": asked, but nothing handed over.
  links.follow(magnet);
  EXPECT_EQ(questions, std::vector<std::string>{"Die Seite möchte diesen Link an ein anderes Programm geben:\n" + magnet +
                                                "\n\nMit „Transmission“ öffnen?"});
  EXPECT_EQ(shell.calls, std::vector<Call>{});
  answer = 0;
  // Now "Ja": the whole link goes to openUri.
  links.follow(magnet);
  EXPECT_EQ(shell.calls, (std::vector<Call>{{"openUri", {magnet}}}));
  EXPECT_EQ(boxes, std::vector<std::string>{});
}

TEST_F(ExternalLinksTest, ASchemeWithoutAProgramIsSaidAndHandsNothingOver) {
  // No program for tel:, so a message box says so, and there is no question and no hand-over.
  links.follow("tel:+49301234");
  EXPECT_EQ(boxes, std::vector<std::string>{"Velmora|Für Links der Art „tel:“ ist kein Programm eingerichtet:\n"
                                            "tel:+49301234"});
  EXPECT_EQ(questions, std::vector<std::string>{});
  EXPECT_EQ(shell.calls, std::vector<Call>{});
}

TEST_F(ExternalLinksTest, AMailLinkGoesToTheMailWindowAndNeverToTheDesktop) {
  // Even with a desktop program for mailto, the link goes to the mail callback with its query
  // split into subject and body.
  shell.programs["mailto"] = "Thunderbird";
  links.follow("mailto:a@example.org?subject=Hallo&body=Text");
  ASSERT_EQ(mails.size(), 1u);
  EXPECT_EQ(mails[0].recipient, "a@example.org");
  EXPECT_EQ(mails[0].subject, "Hallo");
  EXPECT_EQ(mails[0].body, "Text");
  EXPECT_EQ(questions, std::vector<std::string>{});
  EXPECT_EQ(shell.calls, std::vector<Call>{});
}

TEST_F(ExternalLinksTest, ALongLinkIsCutInTheQuestionButHandedOverWhole) {
  // 20 characters of prefix plus 400 make 420; the question shows the first 200 and "…", while
  // openUri gets all 420.
  const std::string magnet = "magnet:?xt=urn:btih:" + std::string(400, 'a');
  answer = 0;
  links.follow(magnet);
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_NE(questions[0].find(magnet.substr(0, 200) + "…\n"), std::string::npos) << questions[0];
  EXPECT_EQ(questions[0].find(magnet), std::string::npos);
  EXPECT_EQ(shell.calls, (std::vector<Call>{{"openUri", {magnet}}}));
}

}  // namespace
}  // namespace velmora::app
