#pragma once

// Waiting on the GLib main loop for what a test awaits, with a generous watchdog instead of sleeps.

#include <glib.h>

#include <functional>

namespace velmora::testing {

// Runs the default main context until done() holds; false when the watchdog ran out first. With
// pollMs, the loop also wakes that often to look again, for conditions that no event of this
// process announces (pixels on the X server).
inline bool runLoopUntil(const std::function<bool()>& done, unsigned watchdogSeconds = 30, unsigned pollMs = 0) {
  bool expired = false;
  const guint watchdog = g_timeout_add_seconds(
      watchdogSeconds, [](gpointer flag) -> gboolean { return *static_cast<bool*>(flag) = true, G_SOURCE_REMOVE; },
      &expired);
  const guint poll = pollMs ? g_timeout_add(pollMs, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr) : 0;
  while (!done() && !expired) g_main_context_iteration(nullptr, TRUE);
  if (poll) g_source_remove(poll);
  if (!expired) g_source_remove(watchdog);
  return done();
}

}  // namespace velmora::testing
