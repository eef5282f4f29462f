#pragma once

// Waiting on the GLib main loop in tests: run it until a condition holds, with a watchdog that
// fails the test after a generous time instead of hanging.

#include <glib.h>
#include <gtest/gtest.h>

#include <functional>

#include "support/RunLoopUntil.h"

namespace velmora::testing {

// Fails the test when the awaited event does not come.
inline bool awaitLoop(const std::function<bool()>& done, unsigned watchdogSeconds = 30) {
  const bool came = runLoopUntil(done, watchdogSeconds);
  EXPECT_TRUE(came) << "the awaited event did not come";
  return came;
}

}  // namespace velmora::testing
