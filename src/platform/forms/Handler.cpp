#include "platform/forms/Handler.h"

#include <exception>

namespace velmora::forms {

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
