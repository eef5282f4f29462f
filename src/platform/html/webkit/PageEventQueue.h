#pragma once

#include <deque>

#include "platform/html/webkit/GuardedCallback.h"
#include "platform/html/webkit/LoopCall.h"

namespace velmora::html {

class HtmlView;

// The view's page events reach the window's handlers from the loop, never inside a command of the
// view: WebKit may signal synchronously inside its calls, and an event signalled while a command
// runs waits for the loop, as does every event after it, so that their order holds. They are raised
// on the view given.
class PageEventQueue {
 public:
  enum class Event { NavigateComplete2, DocumentComplete, PageProcessGone };

  explicit PageEventQueue(HtmlView& view) : view_(view) {}
  PageEventQueue(const PageEventQueue&) = delete;
  PageEventQueue& operator=(const PageEventQueue&) = delete;

  // Marks the time a command runs.
  class Command {
   public:
    explicit Command(PageEventQueue& queue) : queue_(queue) { ++queue_.commandDepth_; }
    ~Command() { --queue_.commandDepth_; }
    Command(const Command&) = delete;
    Command& operator=(const Command&) = delete;

   private:
    PageEventQueue& queue_;
  };

  // Raises the event now, or from the loop. False when raising it ended the view, and this with it:
  // then nothing of the view may be touched.
  bool deliver(Event event);

 private:
  void flush();
  void raise(Event event);

  HtmlView& view_;
  int commandDepth_ = 0;
  std::deque<Event> deferred_;
  Lifetime lifetime_;
  LoopCall flush_{[this] { flush(); }};
};

}  // namespace velmora::html
