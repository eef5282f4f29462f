/*
 * Raises page events at once when no command runs and none are waiting. Otherwise it queues them
 * in order and drains the queue from one idle call.
 */
#include "platform/html/webkit/PageEventQueue.h"

#include <glib.h>

#include "platform/html/HtmlView.h"

namespace velmora::html {

bool PageEventQueue::deliver(Event event) {
  // If events were already waiting, raising this one now would let it overtake them.
  if (commandDepth_ == 0 && deferred_.empty()) {
    const Lifetime::Watch owner = lifetime_.watch();
    raise(event);
    return !owner.ended();
  }
  deferred_.push_back(event);
  flush_.whenIdle(G_PRIORITY_DEFAULT);
  return true;
}

void PageEventQueue::flush() {
  const Lifetime::Watch owner = lifetime_.watch();
  while (!owner.ended() && !deferred_.empty()) {
    // Popped before raising, since a handler may deliver again and append behind the rest.
    const Event event = deferred_.front();
    deferred_.pop_front();
    raise(event);
  }
}

void PageEventQueue::raise(Event event) {
  switch (event) {
    case Event::NavigateComplete2: view_.raiseNavigateComplete2(); break;
    case Event::DocumentComplete: view_.raiseDocumentComplete(); break;
    case Event::PageProcessGone: view_.raisePageProcessGone(); break;
  }
}

}  // namespace velmora::html
