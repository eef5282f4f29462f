/*
 * Finds the system information tool through the registry and starts it. GetKeyValue opens a key
 * read-only, reads one value into a fixed 1024-byte buffer and turns a text or number value into a
 * string. StartSysInfo tries a full-path value first, then a folder value joined with a fixed file
 * name. Every failure, returned or thrown, ends in one message box.
 */
#include "about/SysInfoLauncher.h"

#include <array>
#include <cstdio>

#include "platform/basic/RuntimeError.h"
#include "platform/registry/OpenedKey.h"

namespace velmora::about {

using namespace registry;

namespace {

// Writes two uppercase hex digits per byte, reading from the last byte back, so the little-endian
// bytes 78 56 34 12 become "12345678".
std::string hexDigitsFromLastByte(const std::string& bytes) {
  std::string digits;
  for (auto it = bytes.rbegin(); it != bytes.rend(); ++it) {
    char pair[3];
    std::snprintf(pair, sizeof pair, "%02X", static_cast<unsigned char>(*it));
    digits += pair;
  }
  return digits;
}

}  // namespace

bool GetKeyValue(Registry& registry, HKEY KeyRoot, const std::string& KeyName, const std::string& SubKeyRef,
                 std::string& KeyVal) {
  OpenedKey key(registry);
  // Read access is all a lookup needs, and every user has it.
  if (key.open(KeyRoot, KeyName.c_str(), KEY_READ) != ERROR_SUCCESS) {
    KeyVal.clear();
    return false;
  }
  // The query replaces size with the value's byte count, and the trimming below relies on that
  // count.
  std::array<BYTE, 1024> buffer{};
  DWORD size = buffer.size();
  DWORD type = REG_NONE;
  if (registry.RegQueryValueExA(key.handle(), SubKeyRef.c_str(), nullptr, &type, buffer.data(), &size) !=
      ERROR_SUCCESS) {
    KeyVal.clear();
    return false;
  }
  std::string text(buffer.begin(), buffer.end());
  if (size == 0) throw basic::RuntimeError("invalid procedure call: a value of zero length has no last byte");
  // A text stored with its terminating NUL loses it; one stored without keeps every character.
  text.resize(text[size - 1] == '\0' ? size - 1 : size);
  switch (type) {
    case REG_SZ:
      KeyVal = text;
      break;
    case REG_DWORD:
      KeyVal = "&h" + hexDigitsFromLastByte(text);
      break;
    default:
      break;
  }
  return true;
}

void StartSysInfo(forms::Application& app, Registry& registry, shell::Shell& shell) {
  // Every failure, whichever step it comes from, ends in the one message below.
  try {
    std::string path;
    // When the path lookup returns false, the folder lookup is tried next. An exception from
    // either lookup, such as the one for a zero-length value, goes straight to the message.
    if (!GetKeyValue(registry, HKEY_LOCAL_MACHINE, kSysInfoPathKey, kSysInfoPathValue, path)) {
      if (!GetKeyValue(registry, HKEY_LOCAL_MACHINE, kSysInfoFolderKey, kSysInfoFolderValue, path))
        throw basic::RuntimeError("no system information tool in the registry");
      const auto program = shell.findNormalFile(path, kSysInfoProgramFile);
      if (!program) throw basic::RuntimeError("no system information tool in its folder");
      path = *program;
    }
    if (shell.startProgram({path})) return;
  } catch (...) {
  }
  app.MsgBox(kSysInfoUnavailable);
}

}  // namespace velmora::about
