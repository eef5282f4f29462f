#include "platform/process/BackgroundThread.h"

#include <sys/resource.h>
#include <unistd.h>

#include <utility>

namespace velmora::process {

std::jthread startBackgroundThread(std::function<void()> work) {
  return std::jthread([work = std::move(work)] {
    // On Linux the priority belongs to the thread, and to what it starts.
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 19);
    work();
  });
}

}  // namespace velmora::process
