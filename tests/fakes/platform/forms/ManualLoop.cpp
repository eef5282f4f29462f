#include "platform/forms/ManualLoop.h"

#include <algorithm>
#include <stdexcept>

namespace velmora::forms {

EventLoop::TimerId ManualLoop::startTimer(int intervalMs, std::function<void()> tick) {
  const TimerId id = nextId_++;
  const int interval = intervalMs < 1 ? 1 : intervalMs;
  timers_[id] = Entry{interval, now_ + interval, std::move(tick)};
  return id;
}

void ManualLoop::stopTimer(TimerId id) { timers_.erase(id); }

void ManualLoop::post(std::function<void()> task) {
  {
    const std::lock_guard lock(postedMutex_);
    posted_.push_back(std::move(task));
  }
  postedArrived_.notify_all();
}

std::function<void()> ManualLoop::takePosted() {
  const std::lock_guard lock(postedMutex_);
  if (posted_.empty()) return {};
  auto task = std::move(posted_.front());
  posted_.pop_front();
  return task;
}

void ManualLoop::runPosted() {
  while (auto task = takePosted()) task();
}

void ManualLoop::waitForPosted() {
  {
    std::unique_lock lock(postedMutex_);
    postedArrived_.wait(lock, [this] { return !posted_.empty(); });
  }
  runPosted();
}

bool ManualLoop::fireNextDue(std::int64_t limit) {
  TimerId best = 0;
  std::int64_t bestDue = limit + 1;
  for (const auto& [id, e] : timers_)
    if (e.due < bestDue) { best = id; bestDue = e.due; }
  if (best == 0) return false;
  now_ = bestDue;
  auto& entry = timers_.at(best);
  entry.due += entry.interval;
  // A timer does not fire again while its own tick runs (as on the real loop); a copy keeps the
  // callback alive if the tick stops its own timer.
  auto tick = entry.tick;
  const std::int64_t due = entry.due;
  entry.due = INT64_MAX;
  tick();
  if (auto it = timers_.find(best); it != timers_.end() && it->second.due == INT64_MAX) it->second.due = due;
  return true;
}

void ManualLoop::doEvents() {
  runPosted();
  while (fireNextDue(now_)) runPosted();
}

void ManualLoop::waitForEvent() {
  if (auto task = takePosted()) {
    task();
    runPosted();
    return;
  }
  if (!fireNextDue(INT64_MAX - 1)) throw std::logic_error("ManualLoop: waiting with nothing that could happen");
  runPosted();
}

void ManualLoop::run() {
  quit_ = false;
  while (!quit_) waitForEvent();
}

void ManualLoop::advance(std::int64_t ms) {
  const std::int64_t target = now_ + ms;
  runPosted();
  while (fireNextDue(target)) runPosted();
  // A tick on the way may have waited beyond the target (the application's end waits for a sound).
  now_ = std::max(now_, target);
}

}  // namespace velmora::forms
