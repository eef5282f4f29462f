#include "platform/forms/Handler.h"

#include <exception>

#include "platform/forms/HandlerDepth.h"
#include "platform/log/Log.h"

namespace velmora::forms {

namespace {
int depth = 0;
std::function<void()> outermostDone;
}  // namespace

int handlerDepth() { return depth; }
void setOutermostHandlerDone(std::function<void()> hook) { outermostDone = std::move(hook); }

bool runHandler(const std::string& name, const std::function<void()>& handler) {
  if (!handler) return true;
  ++depth;
  bool completed = false;
  try {
    handler();
    completed = true;
  } catch (const std::exception& e) {
    log::message(name + " stopped: " + e.what());
  } catch (...) {
    log::message(name + " stopped: unknown failure");
  }
  --depth;
  if (depth == 0 && outermostDone) outermostDone();
  return completed;
}

void runEveryStep(std::initializer_list<std::function<void()>> steps) {
  for (const auto& step : steps) {
    try {
      step();
    } catch (const std::exception&) {
      // Skipped by design: the next step runs.
    }
  }
}

}  // namespace velmora::forms
