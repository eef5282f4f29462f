/*
 * Runs an owner's call from the GLib main loop, keeping the id of the one pending source so that
 * it can be withdrawn.
 */
#include "platform/html/webkit/LoopCall.h"

#include <glib.h>

namespace velmora::html {

void LoopCall::after(unsigned ms) {
  cancel();
  source_ = g_timeout_add(ms, due, this);
}

void LoopCall::whenIdle(int priority) {
  if (!source_) source_ = g_idle_add_full(priority, due, this, nullptr);
}

void LoopCall::cancel() {
  if (source_) g_source_remove(source_);
  source_ = 0;
}

int LoopCall::due(void* data) {
  auto* self = static_cast<LoopCall*>(data);
  // Cleared before the call, so the call may schedule itself again.
  self->source_ = 0;
  self->call_();  // may destroy the owner, and this with it
  return G_SOURCE_REMOVE;
}

}  // namespace velmora::html
