#pragma once

#include <string>

#include "platform/forms/Application.h"
#include "platform/registry/Registry.h"
#include "platform/shell/Shell.h"

namespace velmora::about {

inline constexpr const char* kSysInfoUnavailable = "System Information Is Unavailable At This Time";
inline constexpr const char* kSysInfoPathKey = "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO";
inline constexpr const char* kSysInfoPathValue = "PATH";
inline constexpr const char* kSysInfoFolderKey = "SOFTWARE\\Microsoft\\Shared Tools Location";
inline constexpr const char* kSysInfoFolderValue = "MSINFO";
inline constexpr const char* kSysInfoProgramFile = "MSINFO32.EXE";

// Reads one registry value as text. True when the key could be opened for reading and the value
// read (at most 1024 bytes); then a text value (REG_SZ) lands in KeyVal without a terminating NUL, a
// number (REG_DWORD) as "&h" and its bytes in hexadecimal from the most significant one, and any
// other type leaves KeyVal as it was. False, with KeyVal empty, when the key or the value cannot be
// read. A value of zero length has no last byte to cut at: that throws basic::RuntimeError.
bool GetKeyValue(registry::Registry& registry, registry::HKEY KeyRoot, const std::string& KeyName,
                 const std::string& SubKeyRef, std::string& KeyVal);

// Starts the system information tool that the registry names, or shows the one message that the
// tool is unavailable. Nothing else happens on a failure, whichever step failed.
void StartSysInfo(forms::Application& app, registry::Registry& registry, shell::Shell& shell);

}  // namespace velmora::about
