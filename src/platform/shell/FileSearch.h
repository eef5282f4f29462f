#pragma once

#include <optional>
#include <string>

namespace velmora::shell {

// Looks for the normal file `name` in `folder` on this machine's file system; see
// Shell::findNormalFile. A symbolic link counts as what it points to.
std::optional<std::string> findNormalFile(const std::string& folder, const std::string& name);

}  // namespace velmora::shell
