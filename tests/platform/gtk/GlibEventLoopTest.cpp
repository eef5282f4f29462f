#include "platform/gtk/GlibEventLoop.h"

#include <gtest/gtest.h>

#include <glib.h>

#include <cstdint>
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

TEST(TimerCadence, ATickNearlyDueGoesWithThePassTheLoopMakesAnyway) {
  struct Case {
    const char* what;
    std::int64_t due, now;
    bool ready;
  };
  const std::int64_t interval = 100'000;
  const std::vector<Case> cases = {
      {"due now", 500'000, 500'000, true},
      {"late", 500'000, 530'000, true},
      {"due within a twentieth of the interval", 500'000, 495'000, true},
      {"due later than that", 500'000, 494'999, false},
      {"a whole interval away", 500'000, 400'000, false},
  };
  for (const Case& c : cases) EXPECT_EQ(tickReady(c.due, interval, c.now), c.ready) << c.what;
}

// Two timers of one interval started a moment apart wake the loop once per round, and a long tick
// of one of them does not put them out of step.
TEST(GlibEventLoopTimers, TimersOfOneIntervalTickInOnePassAndStayInStep) {
  GlibEventLoop loop;
  constexpr int kIntervalMs = 300;
  constexpr int kRounds = 4;
  // A task posted from a tick runs in the loop's next pass, so the number of them that have run
  // tells the passes apart.
  int passesSeen = 0;
  std::vector<int> firstSaw, secondSaw;
  auto tick = [&](std::vector<int>& saw, bool stallOnce) {
    saw.push_back(passesSeen);
    loop.post([&] { ++passesSeen; });
    if (stallOnce && saw.size() == 1) g_usleep((kIntervalMs + 50) * 1000);
    if (firstSaw.size() >= kRounds && secondSaw.size() >= kRounds) loop.quit();
  };
  // "A moment apart" means within the twentieth of the interval that lets a nearly due tick go with
  // the pass: the 2 ms asked for here. A busy machine can hold the test between the two starts for
  // longer, and timers that far apart rightly tick in passes of their own; such a pair is started
  // again (the loop has not run, so neither has ticked).
  for (;;) {
    const std::int64_t before = g_get_monotonic_time();
    const auto first = loop.startTimer(kIntervalMs, [&] { tick(firstSaw, false); });
    g_usleep(2000);
    const auto second = loop.startTimer(kIntervalMs, [&] { tick(secondSaw, true); });
    if (g_get_monotonic_time() - before < kIntervalMs * 1000 / 20) break;
    loop.stopTimer(first);
    loop.stopTimer(second);
  }
  loop.run();
  ASSERT_GE(firstSaw.size(), static_cast<std::size_t>(kRounds));
  ASSERT_GE(secondSaw.size(), static_cast<std::size_t>(kRounds));
  for (int round = 0; round < kRounds; ++round)
    EXPECT_EQ(firstSaw[round], secondSaw[round]) << "round " << round << " took two passes";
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

// DoEvents hands out what is pending when it is called and returns, as the mail window's reply wait
// needs: a tick that takes longer than its interval is due again at once, and once that kept
// DoEvents (and with it the wait that calls it on every tick) from ever returning.
TEST(GlibEventLoopDoEvents, HandlesWhatWasPendingAndReturnsThoughATickIsDueAgainAtOnce) {
  struct Case {
    const char* what;
    bool ticksCallDoEvents;  // as the mail window's wait timer does
  };
  for (const Case& c : {Case{"ticks that only take long", false}, Case{"ticks that call DoEvents", true}}) {
    SCOPED_TRACE(c.what);
    GlibEventLoop loop;
    int first = 0, second = 0;
    bool posted = false;
    auto longTick = [&](int& count) {
      ++count;
      g_usleep(3000);
      if (c.ticksCallDoEvents) loop.doEvents();
    };
    loop.startTimer(1, [&] { longTick(first); });
    loop.startTimer(1, [&] { longTick(second); });
    loop.post([&] { posted = true; });
    g_usleep(5000);  // both ticks are due

    loop.doEvents();
    EXPECT_TRUE(posted);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);

    // The loop goes on as before: a wait is woken by the next tick.
    while (first < 3) loop.waitForEvent();
    EXPECT_GE(second, 2);
  }
}

// A task posted to a loop that ends before it runs captures what ended with the loop (a window, the
// loop itself): it must go with the loop, not run later from GLib's context. One that ran is
// forgotten, so that the loop's end does not remove a source GLib has already dropped.
TEST(GlibEventLoopPost, TasksThatHaveNotRunEndWithTheLoopAndThoseThatRanAreForgotten) {
  // Removing a source that GLib no longer knows is a critical: it ends the test.
  const GLogLevelFlags fatal =
      g_log_set_always_fatal(static_cast<GLogLevelFlags>(G_LOG_FATAL_MASK | G_LOG_LEVEL_CRITICAL));
  int ranBefore = 0, ranAfter = 0;
  {
    GlibEventLoop loop;
    loop.post([&] { ++ranBefore; });
    loop.doEvents();
    loop.post([&] { ++ranAfter; });
    loop.post([&] { ++ranAfter; });
  }
  while (g_main_context_pending(nullptr)) g_main_context_iteration(nullptr, FALSE);
  g_log_set_always_fatal(fatal);
  EXPECT_EQ(ranBefore, 1);
  EXPECT_EQ(ranAfter, 0);
}

}  // namespace
}  // namespace velmora::gtk
