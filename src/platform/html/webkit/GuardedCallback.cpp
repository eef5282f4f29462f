/*
 * Queues a guarded callback on GLib's idle loop, which runs it once and then frees it.
 */
#include "platform/html/webkit/GuardedCallback.h"

#include <glib.h>

namespace velmora::html {

void whenIdle(const Lifetime& lifetime, std::function<void()> call) {
  using Call = GuardedCallback<>;
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        Call::from(data)();
        return G_SOURCE_REMOVE;
      },
      lifetime.guard(std::move(call)), Call::destroy);
}

}  // namespace velmora::html
