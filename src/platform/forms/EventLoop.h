#pragma once

#include <cstdint>
#include <functional>

namespace velmora::forms {

// The one source of time and events for timers and DoEvents. The product runs it on the GLib main
// loop; tests run a ManualLoop that advances virtual time.
class EventLoop {
 public:
  using TimerId = std::uint64_t;
  virtual ~EventLoop() = default;

  // A periodic timer; the callback runs every intervalMs until stopped.
  virtual TimerId startTimer(int intervalMs, std::function<void()> tick) = 0;
  virtual void stopTimer(TimerId id) = 0;

  // Runs the callback once, from the loop, after the current handler has returned. May be called
  // from any thread: it is how a worker hands its results to the loop.
  virtual void post(std::function<void()> task) = 0;

  // Lets every pending event run, then returns without waiting.
  virtual void doEvents() = 0;

  // Blocks until at least one event has been handled. Waits that repeat until a condition holds use
  // this instead of spinning on doEvents().
  virtual void waitForEvent() = 0;

  // Runs until quit().
  virtual void run() = 0;
  virtual void quit() = 0;

  // Milliseconds on this loop's clock.
  virtual std::int64_t nowMs() const = 0;
};

}  // namespace velmora::forms
