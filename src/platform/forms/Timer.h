#pragma once

#include <functional>
#include <string>

#include "platform/forms/EventLoop.h"

namespace velmora::forms {

class Form;

// Ticks every Interval milliseconds while enabled and the interval is above 0. A timer has no
// visible part and keeps ticking whatever the visibility of its container.
class Timer {
 public:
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
