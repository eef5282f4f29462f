#pragma once

#include <functional>

namespace velmora::forms {

// How many handlers are running, nested, right now; 0 between events.
int handlerDepth();
// Called whenever the outermost handler returns (the runtime frees unloaded forms there).
void setOutermostHandlerDone(std::function<void()> hook);

}  // namespace velmora::forms
