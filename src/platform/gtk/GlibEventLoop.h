#pragma once

#include <cstdint>
#include <limits>
#include <map>
#include <mutex>
#include <set>

#include "platform/forms/EventLoop.h"

namespace velmora::gtk {

// When a periodic tick that was due at dueUs is due next, if it ran at nowUs (microseconds).
std::int64_t nextTickDueUs(std::int64_t dueUs, std::int64_t intervalUs, std::int64_t nowUs);
// Whether a periodic tick due at dueUs runs in a pass of the loop at nowUs.
bool tickReady(std::int64_t dueUs, std::int64_t intervalUs, std::int64_t nowUs);

// The product's event loop: timers, posted tasks and DoEvents on the default GLib main context,
// the same loop that GTK, WebKitGTK, GStreamer and GIO deliver their events on.
class GlibEventLoop : public forms::EventLoop {
 public:
  GlibEventLoop();
  ~GlibEventLoop() override;

  TimerId startTimer(int intervalMs, std::function<void()> tick) override;
  void stopTimer(TimerId id) override;
  void post(std::function<void()> task) override;
  void doEvents() override;
  void waitForEvent() override;
  void run() override;
  void quit() override;
  std::int64_t nowMs() const override;

  // The fence's value while no DoEvents runs.
  static constexpr std::int64_t kNoFence = std::numeric_limits<std::int64_t>::max();

  // Tasks posted and not yet run, by their GLib source id: they go with the loop, since what they
  // capture may not outlive it. Posts may come from any thread.
  struct PostedTasks {
    std::mutex mutex;
    std::set<unsigned> ids;
  };

 private:
  std::map<TimerId, unsigned> sources_;  // our id -> GLib source id
  PostedTasks posted_;
  TimerId nextId_ = 1;
  bool quit_ = false;
  // While DoEvents runs: the time it was called. Timer ticks that were not pending then wait.
  std::int64_t fenceUs_ = kNoFence;
};

}  // namespace velmora::gtk
