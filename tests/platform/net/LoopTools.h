#pragma once

// Waiting on the GLib main loop in tests: run it until a condition holds, with a watchdog that
// fails the test after a generous time instead of hanging.

#include <glib.h>
#include <gtest/gtest.h>

#include <functional>

namespace velmora::testing {

inline bool runLoopUntil(const std::function<bool()>& done, unsigned watchdogSeconds = 30) {
  bool expired = false;
  const guint watchdog = g_timeout_add_seconds(
      watchdogSeconds, [](gpointer flag) { *static_cast<bool*>(flag) = true; return G_SOURCE_REMOVE; }, &expired);
  while (!done() && !expired) g_main_context_iteration(nullptr, TRUE);
  if (!expired) g_source_remove(watchdog);
  EXPECT_FALSE(expired) << "the awaited event did not come";
  return !expired;
}

}  // namespace velmora::testing
