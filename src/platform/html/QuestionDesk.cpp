#include "platform/html/QuestionDesk.h"

#include <algorithm>
#include <utility>

#include "platform/log/Log.h"

namespace velmora::html {

namespace {

template <class... Kinds>
struct Policies : Kinds... {
  using Kinds::operator()...;
};

}  // namespace

QuestionPolicy policyFor(const PageQuestion& question) {
  return std::visit(
      Policies{
          // The newest load's certificate is the one the user waits for.
          [](const CertificateProblem&) { return QuestionPolicy::NewestReplaces; },
          // Each request is the page's own; none stands in for another.
          [](const PermissionRequest&) { return QuestionPolicy::Queue; },
          // A newer navigation replaces the one that waits, as it would replace its load.
          [](const FormResend&) { return QuestionPolicy::NewestReplaces; },
          // A link that comes while the user is asked something is let go, so that a page cannot
          // pile questions up behind the one on screen.
          [](const LinkForOtherProgram&) { return QuestionPolicy::DropWhileBusy; },
          // Whether the page answers is asked about its latest state only.
          [](const PageNotAnswering&) { return QuestionPolicy::NewestReplaces; },
          // The newest login sent is the one the user just typed.
          [](const SavingPassword&) { return QuestionPolicy::NewestReplaces; },
      },
      question);
}

struct Question::Desk {
  struct Entry {
    Ticket ticket;
    PageQuestion what;
    QuestionDesk::Answered answered;
    QuestionDesk::StillAsked stillAsked;
    std::function<void()> takeDown;  // set while it is open, by whoever shows it
  };

  forms::EventLoop& loop;
  std::function<bool(const Question&)> raise;
  std::deque<Entry> waiting;
  std::optional<Entry> open;
  Ticket lastTicket = 0;
  bool askPosted = false;
  bool ended = false;

  Desk(forms::EventLoop& l, std::function<bool(const Question&)> r) : loop(l), raise(std::move(r)) {}

  void askSoon(const std::shared_ptr<Desk>& self) {
    if (askPosted) return;
    askPosted = true;
    loop.post([weak = std::weak_ptr<Desk>(self)] {
      if (const auto desk = weak.lock()) desk->askNext(desk);
    });
  }

  void askNext(const std::shared_ptr<Desk>& self) {
    askPosted = false;
    while (!open && !waiting.empty()) {
      Entry next = std::move(waiting.front());
      waiting.pop_front();
      if (next.stillAsked && !next.stillAsked()) {
        if (next.answered) next.answered(false);
        if (ended) return;
        continue;
      }
      const Question question(next.ticket, next.what, self);
      open = std::move(next);
      // The one who answers may wait for the user in a loop of its own, where anything can happen,
      // the end of the view included.
      const bool taken = raise(question);
      if (ended) return;
      if (!taken) answer(self, question.ticket(), false);
      return;  // the next question is asked from the loop once this one is answered
    }
  }

  void answer(const std::shared_ptr<Desk>& self, Ticket ticket, bool yes) {
    if (!open || open->ticket != ticket) return;
    Entry done = std::move(*open);
    open.reset();
    if (!waiting.empty()) askSoon(self);
    if (done.answered) done.answered(yes);
  }
};

void Question::answer(bool yes) const {
  if (const auto desk = desk_.lock()) desk->answer(desk, ticket_, yes);
}

void Question::whenWithdrawn(std::function<void()> takeDown) const {
  if (const auto desk = desk_.lock(); desk && desk->open && desk->open->ticket == ticket_)
    desk->open->takeDown = std::move(takeDown);
}

QuestionDesk::QuestionDesk(forms::EventLoop& loop, std::function<bool(const Question&)> raise)
    : desk_(std::make_shared<Question::Desk>(loop, std::move(raise))) {}

QuestionDesk::~QuestionDesk() { end(); }

void QuestionDesk::end() {
  desk_->ended = true;
  // Released, not answered: whoever asked is going away with the desk.
  desk_->open.reset();
  desk_->waiting.clear();
}

void QuestionDesk::withdraw(Ticket ticket) {
  Question::Desk& desk = *desk_;
  if (desk.open && desk.open->ticket == ticket) {
    if (const auto takeDown = std::exchange(desk.open->takeDown, nullptr)) takeDown();
    desk.answer(desk_, ticket, false);
    return;
  }
  const auto waiting = std::find_if(desk.waiting.begin(), desk.waiting.end(),
                                    [&](const Question::Desk::Entry& e) { return e.ticket == ticket; });
  if (waiting == desk.waiting.end()) return;
  const Answered answered = std::move(waiting->answered);
  desk.waiting.erase(waiting);
  if (answered) answered(false);
}

bool QuestionDesk::busy() const { return desk_->open || !desk_->waiting.empty(); }

Ticket QuestionDesk::put(PageQuestion what, Answered answered, StillAsked stillAsked) {
  Question::Desk& desk = *desk_;
  const Ticket ticket = ++desk.lastTicket;
  if (desk.ended) return ticket;
  const auto sameKind = [&](const Question::Desk::Entry& e) { return e.what.index() == what.index(); };
  bool admitted = true;
  Answered refused;  // answered no once the desk is in order again, since the answer may put another
  switch (policyFor(what)) {
    case QuestionPolicy::DropWhileBusy:
      if (desk.open) {
        log::message("a page's question came while another is open; it is let go");
        admitted = false;
      }
      break;
    case QuestionPolicy::Queue:
      if (static_cast<std::size_t>(std::count_if(desk.waiting.begin(), desk.waiting.end(), sameKind)) >= kMaxWaiting) {
        log::message("a page asks more questions of one kind than can wait; the newest is refused");
        admitted = false;
      }
      break;
    case QuestionPolicy::NewestReplaces:
      if (const auto old = std::find_if(desk.waiting.begin(), desk.waiting.end(), sameKind); old != desk.waiting.end()) {
        refused = std::move(old->answered);
        desk.waiting.erase(old);
      }
      break;
  }
  if (!admitted) {
    refused = std::move(answered);
  } else {
    desk.waiting.push_back({ticket, std::move(what), std::move(answered), std::move(stillAsked), {}});
    desk.askSoon(desk_);
  }
  if (refused) refused(false);
  return ticket;
}

}  // namespace velmora::html
