#pragma once

#include <string>
#include <vector>

namespace velmora::testing {

// The WebKit web processes that this test process has started, directly or through the sandbox's
// bubblewrap, found by walking /proc.
std::vector<int> webProcesses();

// The mount namespace of a process ("mnt:[4026531841]"), or empty when it cannot be read.
std::string mountNamespaceOf(int pid);

}  // namespace velmora::testing
