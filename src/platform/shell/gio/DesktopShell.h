#pragma once

#include "platform/shell/Shell.h"

namespace velmora::shell {

// The shell on GIO: addresses go to the desktop's default handler for their scheme, as the user's
// mime settings name it; programs are started with g_spawn from an argument vector.
class DesktopShell : public Shell {
 public:
  void openUri(const std::string& uri) override;
  std::optional<std::string> programNameFor(const std::string& uri) override;
  bool startProgram(const std::vector<std::string>& argv) override;
  std::optional<std::string> findNormalFile(const std::string& folder, const std::string& name) override;
};

}  // namespace velmora::shell
