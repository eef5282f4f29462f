#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/forms/EventLoop.h"
#include "platform/html/QuestionDesk.h"

namespace velmora::html {

// Decides when to ask the user about a page whose process has stopped answering, as the engine
// reports it: once it has not answered for kFirstAskMs more, again kAskAgainMs after each "wait" while
// it still does not answer, never while it answers. The question is withdrawn as soon as the page
// answers again or is left. Ending the page's process is the engine's side.
class UnresponsivePage {
 public:
  static constexpr int kFirstAskMs = 5000;
  static constexpr int kAskAgainMs = 10000;

  // `host` names the page shown, as the question names it; `endProcess` ends the page's process.
  UnresponsivePage(forms::EventLoop& loop, QuestionDesk& desk, std::function<std::string()> host,
                   std::function<void()> endProcess);
  ~UnresponsivePage();
  UnresponsivePage(const UnresponsivePage&) = delete;
  UnresponsivePage& operator=(const UnresponsivePage&) = delete;

  // The engine's report on whether the page's process answers.
  void responsivenessChanged(bool responsive);
  // A navigation is asked for: what was asked about the old page goes. A process that still does not
  // answer is asked about afresh after the first wait, in case the navigation leaves it as it is.
  void pageLeft();
  // The page's process has ended; the next one answers until the engine says otherwise.
  void processEnded();

 private:
  void waitThenAsk(int ms);
  void stopWaiting();
  void ask();
  void answered(std::uint64_t round, bool endIt);
  void withdraw();

  forms::EventLoop& loop_;
  QuestionDesk& desk_;
  std::function<std::string()> host_;
  std::function<void()> endProcess_;
  bool responsive_ = true;
  std::optional<forms::EventLoop::TimerId> wait_;
  std::optional<Ticket> asked_;
  std::uint64_t round_ = 0;  // one per question put; an answer of an older round is a withdrawn one's
};

}  // namespace velmora::html
