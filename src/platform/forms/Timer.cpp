/*
 * Keeps at most one loop timer per form timer. Every change of Interval or Enabled, and shutDown,
 * goes through reschedule, which stops the running loop timer and starts a new one only when the
 * timer is not shut down, is enabled, is above 0 ms and its form allows timers.
 */
#include "platform/forms/Timer.h"

#include <algorithm>

#include "platform/basic/RuntimeError.h"
#include "platform/forms/Application.h"
#include "platform/forms/Form.h"

namespace velmora::forms {

Timer::Timer(Form& form, std::string name, int intervalMs, bool enabled)
    : form_(form), name_(std::move(name)), interval_(intervalMs), enabled_(enabled) {
  form_.addTimer(*this);
  reschedule();
}

Timer::~Timer() {
  shutDown();
  form_.removeTimer(*this);
}

void Timer::setInterval(int ms) {
  if (ms < 0) throw basic::RuntimeError("invalid property value: negative interval");
  interval_ = ms;
  reschedule();
}

void Timer::setEnabled(bool e) {
  if (e == enabled_) return;
  enabled_ = e;
  reschedule();
}

void Timer::shutDown() {
  dead_ = true;
  reschedule();
}

void Timer::reschedule() {
  if (id_ != 0) {
    form_.app().loop().stopTimer(id_);
    id_ = 0;
  }
  if (!dead_ && enabled_ && interval_ > 0 && form_.timersLive())
    id_ = form_.app().loop().startTimer(std::max(interval_, kMinimumIntervalMs), [this] { tick(); });
}

void Timer::tick() { form_.app().runHandler(name_ + "_Timer", onTimer); }

}  // namespace velmora::forms
