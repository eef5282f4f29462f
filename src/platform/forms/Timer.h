#pragma once

#include <functional>
#include <string>

#include "platform/forms/EventLoop.h"

namespace velmora::forms {

class Form;

// Ticks every Interval milliseconds while enabled and the interval is above 0. A timer has no
// visible part and keeps ticking whatever the visibility of its container.
//
// Intervals below 10 ms run at 10 ms, the timer service's minimum on the platform the windows were
// designed for: their 1 ms and 5 ms timers count ticks, not time, and were written with that pace
// in mind (the splash's 50 ticks take half a second). Interval keeps the value that was set.
class Timer {
 public:
  static constexpr int kMinimumIntervalMs = 10;

  Timer(Form& form, std::string name, int intervalMs, bool enabled);
  ~Timer();
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;

  const std::string& name() const { return name_; }
  int Interval() const { return interval_; }
  void setInterval(int ms);
  bool Enabled() const { return enabled_; }
  void setEnabled(bool e);
  bool running() const { return id_ != 0; }

  std::function<void()> onTimer;

  // Stops for good (the form is being unloaded or the application ends).
  void shutDown();
  // Starts or stops the loop's timer to match Enabled, Interval and whether the form is loaded.
  void reschedule();

 private:
  void tick();
  Form& form_;
  std::string name_;
  int interval_;
  bool enabled_;
  bool dead_ = false;
  EventLoop::TimerId id_ = 0;
};

}  // namespace velmora::forms
