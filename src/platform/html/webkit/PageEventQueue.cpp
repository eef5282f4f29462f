#include "platform/html/webkit/PageEventQueue.h"

#include <glib.h>

namespace velmora::html {

bool PageEventQueue::deliver(Event event) {
  if (commandDepth_ == 0 && deferred_.empty()) {
    const Lifetime::Watch owner = lifetime_.watch();
    raise_(event);
    return !owner.ended();
  }
  deferred_.push_back(event);
  flush_.whenIdle(G_PRIORITY_DEFAULT);
  return true;
}

void PageEventQueue::flush() {
  const Lifetime::Watch owner = lifetime_.watch();
  while (!owner.ended() && !deferred_.empty()) {
    const Event event = deferred_.front();
    deferred_.pop_front();
    raise_(event);
  }
}

}  // namespace velmora::html
