#include "platform/gtk/GlibEventLoop.h"

#include <gtest/gtest.h>

#include <vector>

namespace velmora::gtk {
namespace {

// A countdown of 50 ticks of 10 ms must take half a second however long each tick's own work is:
// the next tick is due an interval after the last one was due, not after it ended.
TEST(TimerCadence, TheNextTickIsDueAnIntervalAfterTheLastWasDueAndMissedTicksAreNotMadeUp) {
  struct Case {
    const char* what;
    std::int64_t due, now, next;
  };
  const std::int64_t interval = 10'000;
  const std::vector<Case> cases = {
      {"a tick that ran on time", 100'000, 100'000, 110'000},
      {"a tick that ran late keeps the cadence", 100'000, 104'000, 110'000},
      {"a tick that ran exactly one interval late is due at once", 100'000, 110'000, 110'000},
      {"after a stall one tick comes at once, not a burst", 100'000, 175'000, 175'000},
  };
  for (const Case& c : cases) EXPECT_EQ(nextTickDueUs(c.due, interval, c.now), c.next) << c.what;
}

TEST(GlibEventLoopTimers, TicksRepeatUntilATickStopsItsOwnTimerAndAnotherTimerGoesOn) {
  GlibEventLoop loop;
  int own = 0, other = 0;
  GlibEventLoop::TimerId self = 0;
  self = loop.startTimer(1, [&] {
    if (++own == 3) loop.stopTimer(self);
  });
  loop.startTimer(1, [&] {
    if (++other == 6) loop.quit();
  });
  loop.run();
  EXPECT_EQ(own, 3);
  EXPECT_EQ(other, 6);
}

}  // namespace
}  // namespace velmora::gtk
