#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

#include "platform/forms/EventLoop.h"
#include "platform/html/PageQuestions.h"

namespace velmora::html {

// Names one question; an answer carries it back, and the desk takes only the answer to the question
// it has open.
using Ticket = std::uint64_t;

// How the desk treats a question that comes while others wait.
enum class QuestionPolicy {
  NewestReplaces,  // a waiting question of the same kind is withdrawn (answered no) for the new one
  Queue,           // waits its turn behind the others, at most QuestionDesk::kMaxWaiting of its kind
  DropWhileBusy,   // answered no at once while the user is being asked another question
};
QuestionPolicy policyFor(const PageQuestion& question);

class QuestionDesk;

// A question as it reaches the one who answers it: what the user must know, and its ticket.
class Question {
 public:
  Ticket ticket() const { return ticket_; }
  const PageQuestion& what() const { return what_; }
  // Gives the user's answer, true for yes. An answer to a question the desk no longer has open (answered
  // already, withdrawn, or its view gone) does nothing.
  void answer(bool yes) const;
  // Whoever shows the question without waiting for the user says here how to take it off the screen,
  // for when the question is withdrawn while it is open.
  void whenWithdrawn(std::function<void()> takeDown) const;

 private:
  friend class QuestionDesk;
  struct Desk;
  Question(Ticket ticket, PageQuestion what, std::weak_ptr<Desk> desk)
      : ticket_(ticket), what_(std::move(what)), desk_(std::move(desk)) {}
  Ticket ticket_;
  PageQuestion what_;
  std::weak_ptr<Desk> desk_;
};

// The questions of one view. Units of the view put their questions here; the desk raises them from
// the loop one at a time, whatever their kind, and hands each answer back to the unit that asked.
// Every question put gets exactly one answer while the desk lives: the user's, or no when it is
// withdrawn, refused by its kind's policy, or no longer asked when its turn comes. When the desk
// ends, the answers still owed are never given; what the units captured is simply released.
class QuestionDesk {
 public:
  using Answered = std::function<void(bool yes)>;
  // Asked when the question's turn comes; false answers it no without asking the user.
  using StillAsked = std::function<bool()>;
  // `raise` puts a question to the user and returns whether someone took it; a question nobody took
  // is answered no.
  QuestionDesk(forms::EventLoop& loop, std::function<bool(const Question&)> raise);
  ~QuestionDesk();
  QuestionDesk(const QuestionDesk&) = delete;
  QuestionDesk& operator=(const QuestionDesk&) = delete;

  // A page's questions of one kind that may wait at once; more of that kind are refused.
  static constexpr std::size_t kMaxWaiting = 8;

  Ticket put(PageQuestion what, Answered answered, StillAsked stillAsked = {});
  // The question no longer stands: it is answered no, and taken off the screen if it is open. A
  // ticket answered already does nothing.
  void withdraw(Ticket ticket);
  // Whether a question is open or waiting.
  bool busy() const;
  // Takes no more questions and gives no more answers; the units that asked are going away.
  void end();

 private:
  std::shared_ptr<Question::Desk> desk_;
};

}  // namespace velmora::html
