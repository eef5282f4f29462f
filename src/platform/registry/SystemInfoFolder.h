#pragma once

#include <string>
#include <vector>

#include "platform/registry/KeySource.h"

namespace velmora::registry {

// HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Shared Tools Location as this machine fills it: "MSINFO" is
// the first of a list of folders for a system information tool that exists, looked at afresh at
// each query. Without any of them the value is missing. The key can be opened for reading only.
class SystemInfoFolder : public KeySource {
 public:
  explicit SystemInfoFolder(std::vector<std::string> folders);

  // Where an administrator puts a tool named MSINFO32.EXE for this program to start.
  static std::vector<std::string> wellKnownFolders();

  DWORD access() const override { return KEY_READ; }
  std::optional<Value> value(std::string_view name) override;

 private:
  std::vector<std::string> folders_;
};

}  // namespace velmora::registry
