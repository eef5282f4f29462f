#pragma once

#include <functional>
#include <initializer_list>
#include <string>

namespace velmora::forms {

// The handler boundary: runs one event handler; a failure ends the handler at the failing step and
// is reported on stderr, and the program goes on. Returns whether the handler ran to its end.
bool runHandler(const std::string& name, const std::function<void()>& handler);

// Runs every step in order; a step that fails is skipped silently and the next one runs.
void runEveryStep(std::initializer_list<std::function<void()>> steps);

}  // namespace velmora::forms
