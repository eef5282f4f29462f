#pragma once

#include <functional>
#include <initializer_list>

namespace velmora::forms {

// Runs every step in order; a step that fails is skipped silently and the next one runs. (The
// boundary around a whole handler is Application::runHandler.)
void runEveryStep(std::initializer_list<std::function<void()>> steps);

}  // namespace velmora::forms
