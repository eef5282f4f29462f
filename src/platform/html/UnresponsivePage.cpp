/*
 * Drives the question about a page that stops answering, through a timer and the view's
 * QuestionDesk. A report of no response starts the wait, the timer puts the question, and the
 * answer either ends the process or starts another wait. round_ numbers each question, so an
 * answer the desk gives while withdrawing one is ignored.
 */
#include "platform/html/UnresponsivePage.h"

#include <utility>

#include "platform/log/Log.h"

namespace velmora::html {

UnresponsivePage::UnresponsivePage(forms::EventLoop& loop, QuestionDesk& desk, std::function<std::string()> host,
                                   std::function<void()> endProcess)
    : loop_(loop), desk_(desk), host_(std::move(host)), endProcess_(std::move(endProcess)) {}

UnresponsivePage::~UnresponsivePage() {
  // The timer and the desk's callbacks capture this, so both are cleared before the object goes.
  stopWaiting();
  withdraw();
}

void UnresponsivePage::responsivenessChanged(bool responsive) {
  // A repeated report of the same state changes nothing, so a running wait is not restarted.
  if (responsive == responsive_) return;
  responsive_ = responsive;
  if (responsive) {
    stopWaiting();
    withdraw();
  } else {
    waitThenAsk(kFirstAskMs);
  }
}

void UnresponsivePage::pageLeft() {
  withdraw();
  if (!responsive_) waitThenAsk(kFirstAskMs);
}

void UnresponsivePage::processEnded() {
  responsive_ = true;
  stopWaiting();
  withdraw();
}

void UnresponsivePage::waitThenAsk(int ms) {
  stopWaiting();
  wait_ = loop_.startTimer(ms, [this] {
    // Clears wait_ before asking, so a set wait_ always means a wait is still pending.
    stopWaiting();
    ask();
  });
}

void UnresponsivePage::stopWaiting() {
  if (wait_) loop_.stopTimer(*std::exchange(wait_, std::nullopt));
}

void UnresponsivePage::ask() {
  // Only one question at a time; asked_ holds its ticket.
  if (responsive_ || asked_) return;
  log::message("the page's process does not answer; the user is asked whether to end it");
  const std::uint64_t round = ++round_;
  asked_ = desk_.put(
      PageNotAnswering{host_()}, [this, round](bool endIt) { answered(round, endIt); },
      // A question that waited behind another is asked only if the page still does not answer.
      [this] { return !responsive_; });
}

void UnresponsivePage::answered(std::uint64_t round, bool endIt) {
  if (round != round_) return;  // withdrawn
  asked_.reset();
  if (endIt) {
    log::message("the user ends the page's process");
    endProcess_();
  } else if (!responsive_) {
    waitThenAsk(kAskAgainMs);
  }
}

void UnresponsivePage::withdraw() {
  if (!asked_) return;
  // round_ is raised first because desk_.withdraw answers no at once, and answered then sees an
  // old round and starts no new wait.
  ++round_;
  desk_.withdraw(*std::exchange(asked_, std::nullopt));
}

}  // namespace velmora::html
