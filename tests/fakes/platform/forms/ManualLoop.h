#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>

#include "platform/forms/EventLoop.h"

namespace velmora::forms {

// An event loop for tests: time stands still until the test advances it, and timers fire in the
// order of their due times, exactly as often as the advanced time allows.
class ManualLoop : public EventLoop {
 public:
  TimerId startTimer(int intervalMs, std::function<void()> tick) override;
  void stopTimer(TimerId id) override;
  void post(std::function<void()> task) override;
  void doEvents() override;
  // Runs the posted tasks if there are any, else jumps to the next due timer and fires it. Throws
  // when nothing at all could ever happen, so a test that would hang fails instead.
  void waitForEvent() override;
  void run() override;
  void quit() override { quit_ = true; }
  std::int64_t nowMs() const override { return now_; }

  // Moves the clock forward, firing every timer that falls due on the way, in order.
  void advance(std::int64_t ms);
  // Runs the posted tasks, including those that they post.
  void runPosted();
  // Waits until a task has been posted (from another thread: the loop's own thread waits here), then
  // runs the posted tasks.
  void waitForPosted();
  bool timerRunning(TimerId id) const { return timers_.count(id) != 0; }
  std::size_t runningTimers() const { return timers_.size(); }

 private:
  struct Entry {
    int interval;
    std::int64_t due;
    std::function<void()> tick;
  };
  bool fireNextDue(std::int64_t limit);

  std::map<TimerId, Entry> timers_;
  std::function<void()> takePosted();

  // Workers post from their own threads.
  std::mutex postedMutex_;
  std::condition_variable postedArrived_;
  std::deque<std::function<void()>> posted_;
  TimerId nextId_ = 1;
  std::int64_t now_ = 0;
  bool quit_ = false;
};

}  // namespace velmora::forms
