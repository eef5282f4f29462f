#pragma once

#include <functional>
#include <thread>

namespace velmora::process {

// Runs work that nobody waits for yet on a thread of the lowest scheduling priority, so that it
// takes only time that the loop and the page processes leave over. Keep the thread until the end.
std::jthread startBackgroundThread(std::function<void()> work);

}  // namespace velmora::process
