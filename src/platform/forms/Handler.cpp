#include "platform/forms/Handler.h"

#include <cstdio>
#include <exception>

#include "platform/forms/HandlerDepth.h"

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
    std::fprintf(stderr, "Velmora: %s stopped: %s\n", name.c_str(), e.what());
  } catch (...) {
    std::fprintf(stderr, "Velmora: %s stopped: unknown failure\n", name.c_str());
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
