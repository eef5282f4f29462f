#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/registry/KeySource.h"

namespace velmora::registry {

// HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Shared Tools\MSINFO as this machine fills it: "PATH" is the
// full path of the first program of a list of system information tools that is installed on the
// search path, found afresh at each query. Without any of them the value is missing. The key can be
// opened for reading only.
class SystemInfoProgram : public KeySource {
 public:
  // The programs in order of preference; `searchPath` gives the folders, ':'-separated as in PATH.
  SystemInfoProgram(std::vector<std::string> programs, std::function<std::string()> searchPath);

  // Graphical tools that show the machine's hardware and system, without arguments.
  static std::vector<std::string> wellKnownPrograms();
  // This process's PATH.
  static std::string processSearchPath();

  DWORD access() const override { return KEY_READ; }
  std::optional<Value> value(std::string_view name) override;

 private:
  std::vector<std::string> programs_;
  std::function<std::string()> searchPath_;
};

}  // namespace velmora::registry
