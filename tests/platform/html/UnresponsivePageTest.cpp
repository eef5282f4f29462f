// When the user is asked about a page whose process has stopped answering: the engine's reports are
// played by the test, the waits run on the manual loop, and the questions go through a real desk whose
// "user" is the test, which keeps the questions shown and answers them when it says.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/forms/ManualLoop.h"
#include "platform/html/QuestionDesk.h"
#include "platform/html/UnresponsivePage.h"

namespace velmora::html {
namespace {

class UnresponsivePageTest : public ::testing::Test {
 protected:
  // The questions shown so far, by the host they name.
  std::vector<std::string> hostsAsked() const {
    std::vector<std::string> hosts;
    for (const Question& q : shown) hosts.push_back(std::get<PageNotAnswering>(q.what()).host);
    return hosts;
  }
  // Lets the time pass, with whatever the loop posts on the way.
  void pass(int ms) {
    loop.advance(ms);
    loop.runPosted();
  }
  // The page stops answering and stays so until the first question is shown.
  void askedOnce() {
    page.responsivenessChanged(false);
    pass(UnresponsivePage::kFirstAskMs);
    ASSERT_EQ(shown.size(), 1u);
  }

  forms::ManualLoop loop;
  std::vector<Question> shown;
  int takenDown = 0;  // boxes taken off the screen by a withdrawal
  QuestionDesk desk{loop, [this](const Question& q) {
                      shown.push_back(q);
                      q.whenWithdrawn([this] { ++takenDown; });
                      return true;
                    }};
  std::string host = "spiel.example";
  int ended = 0;
  UnresponsivePage page{loop, desk, [this] { return host; }, [this] { ++ended; }};
};

TEST_F(UnresponsivePageTest, APageThatStaysUnansweringIsAskedAboutOnceTheFirstWaitIsOver) {
  page.responsivenessChanged(false);
  pass(UnresponsivePage::kFirstAskMs - 1);
  EXPECT_TRUE(shown.empty());
  pass(1);
  EXPECT_EQ(hostsAsked(), std::vector<std::string>{"spiel.example"});
  pass(60000);
  EXPECT_EQ(shown.size(), 1u) << "asked once while the question is open";
}

TEST_F(UnresponsivePageTest, APageThatAnswersAgainInTimeIsNeverAskedAbout) {
  page.responsivenessChanged(false);
  pass(UnresponsivePage::kFirstAskMs - 1);
  page.responsivenessChanged(true);
  pass(60000);
  EXPECT_TRUE(shown.empty());
  // A new spell starts its own wait.
  page.responsivenessChanged(false);
  pass(UnresponsivePage::kFirstAskMs - 1);
  page.responsivenessChanged(false);  // told again: the wait does not start over
  pass(1);
  EXPECT_EQ(shown.size(), 1u);
}

TEST_F(UnresponsivePageTest, WaitingAsksAgainAfterTheLongerWaitOnlyWhileThePageStillDoesNotAnswer) {
  askedOnce();
  shown[0].answer(false);
  pass(UnresponsivePage::kAskAgainMs - 1);
  EXPECT_EQ(shown.size(), 1u);
  pass(1);
  ASSERT_EQ(shown.size(), 2u);
  shown[1].answer(false);
  page.responsivenessChanged(true);
  pass(60000);
  EXPECT_EQ(shown.size(), 2u);
  EXPECT_EQ(ended, 0);
}

TEST_F(UnresponsivePageTest, EndingThePageEndsItsProcessOnceAndAsksNoMore) {
  askedOnce();
  shown[0].answer(true);
  EXPECT_EQ(ended, 1);
  page.processEnded();
  pass(60000);
  EXPECT_EQ(shown.size(), 1u);
  EXPECT_EQ(ended, 1);
}

// The question goes off the screen by itself, and no answer of its box does anything afterwards.
TEST_F(UnresponsivePageTest, TheQuestionIsWithdrawnWhenThePageAnswersIsLeftOrItsProcessEnds) {
  struct Row {
    const char* what;
    void (*happens)(UnresponsivePage&);
    bool askedAgain;  // after the first wait, as the page still does not answer
  };
  const Row rows[] = {
      {"answers again", [](UnresponsivePage& p) { p.responsivenessChanged(true); }, false},
      {"is left", [](UnresponsivePage& p) { p.pageLeft(); }, true},
      {"its process ends", [](UnresponsivePage& p) { p.processEnded(); }, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    page.responsivenessChanged(true);
    shown.clear();
    takenDown = 0;
    askedOnce();
    row.happens(page);
    EXPECT_EQ(takenDown, 1);
    EXPECT_FALSE(desk.busy());
    shown[0].answer(true);
    EXPECT_EQ(ended, 0) << "a withdrawn question's answer is stale";
    pass(UnresponsivePage::kFirstAskMs);
    EXPECT_EQ(shown.size(), row.askedAgain ? 2u : 1u);
    if (shown.size() == 2) shown[1].answer(false);
  }
}

TEST_F(UnresponsivePageTest, AQuestionWaitingBehindAnotherIsNeverShownIfThePageAnswersMeanwhile) {
  desk.put(FormResend{"https://shop.example/"}, [](bool) {});
  loop.runPosted();
  page.responsivenessChanged(false);
  pass(UnresponsivePage::kFirstAskMs);
  page.responsivenessChanged(true);
  shown.at(0).answer(false);
  loop.runPosted();
  EXPECT_EQ(shown.size(), 1u);
}

}  // namespace
}  // namespace velmora::html
