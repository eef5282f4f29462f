// The desk of a view's questions on the manual loop: what the one who answers sees and when, what
// each asker is told, and the policy of each kind. Nothing is faked but the loop; the "user" is the
// test's raise function, which keeps the questions it is shown and answers them when the test says.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/forms/ManualLoop.h"
#include "platform/html/QuestionDesk.h"

namespace velmora::html {
namespace {

PageQuestion certificate(const std::string& host) {
  CertificateProblem problem;
  problem.host = host;
  return problem;
}
PageQuestion permission(const std::string& host) { return PermissionRequest{"https://" + host, host, Permission::Location, ""}; }
PageQuestion resend(const std::string& address) { return FormResend{address}; }
PageQuestion link(const std::string& address) { return LinkForOtherProgram{address}; }
PageQuestion notAnswering(const std::string& host) { return PageNotAnswering{host}; }

// What a question is about, for the record.
std::string subject(const PageQuestion& question) {
  if (const auto* c = std::get_if<CertificateProblem>(&question)) return "certificate " + c->host;
  if (const auto* p = std::get_if<PermissionRequest>(&question)) return "permission " + p->host;
  if (const auto* r = std::get_if<FormResend>(&question)) return "resend " + r->address;
  if (const auto* n = std::get_if<PageNotAnswering>(&question)) return "not answering " + n->host;
  return "link " + std::get<LinkForOtherProgram>(question).address;
}

class QuestionDeskTest : public ::testing::Test {
 protected:
  // Puts a question whose answer is recorded as "<subject>: yes" or "...: no".
  Ticket put(const PageQuestion& question, QuestionDesk::StillAsked stillAsked = {}) {
    return desk->put(
        question, [this, s = subject(question)](bool yes) { told.push_back(s + (yes ? ": yes" : ": no")); },
        std::move(stillAsked));
  }
  // The subjects of the questions shown so far.
  std::vector<std::string> shownSubjects() const {
    std::vector<std::string> subjects;
    for (const Question& q : shown) subjects.push_back(subject(q.what()));
    return subjects;
  }

  forms::ManualLoop loop;
  std::vector<Question> shown;  // every question raised, in order
  bool taken = true;            // whether the raise function takes the question
  std::function<void(const Question&)> whileShown;  // runs inside the raise, as a box's own loop would
  std::unique_ptr<QuestionDesk> desk = std::make_unique<QuestionDesk>(loop, [this](const Question& q) {
    shown.push_back(q);
    if (whileShown) whileShown(q);
    return taken;
  });
  std::vector<std::string> told;  // the askers' answers, in order
};

TEST_F(QuestionDeskTest, AsksFromTheLoopOneAtATimeAcrossKindsAndTellsEachAskerItsOwnAnswer) {
  put(certificate("a.example"));
  put(permission("b.example"));
  put(resend("https://c.example/kasse"));
  EXPECT_TRUE(shown.empty()) << "nothing is asked inside the asker's own call";
  loop.runPosted();
  ASSERT_EQ(shownSubjects(), std::vector<std::string>{"certificate a.example"});
  loop.runPosted();
  EXPECT_EQ(shown.size(), 1u) << "the next waits for the answer";

  shown[0].answer(true);
  EXPECT_EQ(told, std::vector<std::string>{"certificate a.example: yes"});
  loop.runPosted();
  ASSERT_EQ(shown.size(), 2u);
  shown[1].answer(false);
  loop.runPosted();
  ASSERT_EQ(shown.size(), 3u);
  shown[2].answer(true);
  EXPECT_EQ(told, (std::vector<std::string>{"certificate a.example: yes", "permission b.example: no",
                                            "resend https://c.example/kasse: yes"}));
  EXPECT_FALSE(desk->busy());
}

TEST_F(QuestionDeskTest, AStaleAnswerDoesNothing) {
  put(certificate("a.example"));
  put(permission("b.example"));
  loop.runPosted();
  const Question first = shown.at(0);
  first.answer(false);
  first.answer(true);  // twice: the second finds nothing open
  loop.runPosted();
  ASSERT_EQ(shown.size(), 2u);
  first.answer(true);  // the first's ticket while the second is open
  EXPECT_EQ(told, std::vector<std::string>{"certificate a.example: no"});
  EXPECT_NE(first.ticket(), shown[1].ticket());
  shown[1].answer(true);
  EXPECT_EQ(told, (std::vector<std::string>{"certificate a.example: no", "permission b.example: yes"}));
}

TEST_F(QuestionDeskTest, AQuestionPutWhileAnotherIsOnScreenWaitsForItsAnswer) {
  // A box's own loop runs the page's events: the new question is not shown on top of the first.
  whileShown = [this](const Question& q) {
    if (subject(q.what()) == "certificate a.example") {
      put(certificate("b.example"));
      loop.runPosted();
    }
  };
  put(certificate("a.example"));
  loop.runPosted();
  EXPECT_EQ(shownSubjects(), std::vector<std::string>{"certificate a.example"});
  shown[0].answer(true);
  loop.runPosted();
  EXPECT_EQ(shownSubjects(), (std::vector<std::string>{"certificate a.example", "certificate b.example"}));
}

struct PolicyRow {
  const char* name;
  std::function<PageQuestion(int)> make;  // the n-th question of the kind
  std::vector<std::string> shownAfterFirst;  // the questions shown once the open one is answered
  std::vector<std::string> toldAtOnce;       // answered no while the first is still open
};

void PrintTo(const PolicyRow& row, std::ostream* os) { *os << row.name; }

class QuestionPolicyTest : public QuestionDeskTest, public ::testing::WithParamInterface<PolicyRow> {};

// Three questions of one kind: the first is open when the other two come.
TEST_P(QuestionPolicyTest, QuestionsOfOneKindThatComeWhileOneIsOpen) {
  const PolicyRow& row = GetParam();
  put(row.make(1));
  loop.runPosted();
  put(row.make(2));
  put(row.make(3));
  EXPECT_EQ(told, row.toldAtOnce);
  told.clear();
  shown.at(0).answer(false);
  for (std::size_t i = 1; i < 4; ++i) {
    loop.runPosted();
    if (shown.size() > i) shown[i].answer(false);
  }
  std::vector<std::string> later = shownSubjects();
  later.erase(later.begin());
  EXPECT_EQ(later, row.shownAfterFirst);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, QuestionPolicyTest,
    ::testing::Values(
        PolicyRow{"CertificateNewestReplaces", [](int n) { return certificate(std::to_string(n) + ".example"); },
                  {"certificate 3.example"}, {"certificate 2.example: no"}},
        PolicyRow{"ResendNewestReplaces", [](int n) { return resend("https://shop.example/" + std::to_string(n)); },
                  {"resend https://shop.example/3"}, {"resend https://shop.example/2: no"}},
        PolicyRow{"PermissionQueues", [](int n) { return permission(std::to_string(n) + ".example"); },
                  {"permission 2.example", "permission 3.example"}, {}},
        PolicyRow{"NotAnsweringNewestReplaces", [](int n) { return notAnswering(std::to_string(n) + ".example"); },
                  {"not answering 3.example"}, {"not answering 2.example: no"}},
        PolicyRow{"LinkDroppedWhileBusy", [](int n) { return link("tel:" + std::to_string(n)); }, {},
                  {"link tel:2: no", "link tel:3: no"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A question that no longer stands is answered no, whether it waits or is on the screen; an open one
// is taken down by whoever showed it, and the next question follows.
TEST_F(QuestionDeskTest, AWithdrawnQuestionIsAnsweredNoAndTakenOffTheScreen) {
  int takenDown = 0;
  whileShown = [&](const Question& q) { q.whenWithdrawn([&] { ++takenDown; }); };
  const Ticket open = put(notAnswering("a.example"));
  const Ticket waiting = put(permission("b.example"));
  put(resend("https://c.example/"));
  loop.runPosted();
  desk->withdraw(waiting);
  EXPECT_EQ(told, std::vector<std::string>{"permission b.example: no"});
  EXPECT_EQ(takenDown, 0);
  desk->withdraw(open);
  EXPECT_EQ(takenDown, 1);
  EXPECT_EQ(told, (std::vector<std::string>{"permission b.example: no", "not answering a.example: no"}));
  shown.at(0).answer(true);  // the box's answer, had it come
  loop.runPosted();
  EXPECT_EQ(shownSubjects(), (std::vector<std::string>{"not answering a.example", "resend https://c.example/"}));
  desk->withdraw(open);  // answered already
  desk->withdraw(waiting);
  EXPECT_EQ(told.size(), 2u);
  EXPECT_EQ(takenDown, 1);
}

TEST_F(QuestionDeskTest, PermissionsWaitUpToTheBoundAndTheRestAreRefusedAtOnce) {
  put(certificate("open.example"));
  loop.runPosted();
  for (std::size_t i = 0; i < QuestionDesk::kMaxWaiting + 3; ++i) put(permission("p" + std::to_string(i)));
  EXPECT_EQ(told, (std::vector<std::string>{"permission p8: no", "permission p9: no", "permission p10: no"}));
  // Another kind still has its place.
  put(resend("https://shop.example/"));
  EXPECT_EQ(told.size(), 3u);
  static_assert(QuestionDesk::kMaxWaiting == 8, "the expected refusals above name the ninth request on");
}

TEST_F(QuestionDeskTest, ALinkWhileIdleIsAsked) {
  put(link("magnet:?xt=1"));
  loop.runPosted();
  EXPECT_EQ(shownSubjects(), std::vector<std::string>{"link magnet:?xt=1"});
}

TEST_F(QuestionDeskTest, AQuestionNobodyTakesOrThatIsNoLongerAskedIsAnsweredNo) {
  taken = false;
  put(certificate("a.example"));
  loop.runPosted();
  EXPECT_EQ(told, std::vector<std::string>{"certificate a.example: no"});
  taken = true;
  bool pageStillShown = false;
  put(permission("gone.example"), [&] { return pageStillShown; });
  put(permission("here.example"), [] { return true; });
  loop.runPosted();
  EXPECT_EQ(shownSubjects(), (std::vector<std::string>{"certificate a.example", "permission here.example"}));
  EXPECT_EQ(told, (std::vector<std::string>{"certificate a.example: no", "permission gone.example: no"}));
}

TEST_F(QuestionDeskTest, WhenTheViewEndsDuringAQuestionNothingMoreIsAnsweredAndWhatWasHeldIsReleased) {
  const auto held = std::make_shared<int>(0);
  const std::weak_ptr<int> watch = held;
  desk->put(certificate("a.example"), [this, held](bool) { told.push_back("called"); });
  desk->put(permission("b.example"), [this, kept = std::shared_ptr<int>(held)](bool) { told.push_back("called"); });
  loop.runPosted();
  const Question open = shown.at(0);
  whileShown = nullptr;
  desk.reset();  // as the window closes while the box is open
  open.answer(true);
  loop.runPosted();
  EXPECT_TRUE(told.empty());
  EXPECT_EQ(watch.use_count(), 1) << "only the test's own reference is left";
}

TEST_F(QuestionDeskTest, TheViewEndingInsideTheBoxEndsTheAskingCleanly) {
  whileShown = [this](const Question&) { desk.reset(); };
  put(certificate("a.example"));
  put(permission("b.example"));
  loop.runPosted();
  loop.runPosted();
  EXPECT_EQ(shown.size(), 1u);
  EXPECT_TRUE(told.empty());
}

}  // namespace
}  // namespace velmora::html
