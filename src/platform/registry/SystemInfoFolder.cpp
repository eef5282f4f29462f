/*
 * Answers the "msinfo" value with the first listed folder that exists as a directory, checked in
 * list order at every query.
 */
#include "platform/registry/SystemInfoFolder.h"

#include <filesystem>
#include <system_error>

namespace velmora::registry {

SystemInfoFolder::SystemInfoFolder(std::vector<std::string> folders) : folders_(std::move(folders)) {}

std::vector<std::string> SystemInfoFolder::wellKnownFolders() { return {"/usr/local/lib/msinfo", "/usr/lib/msinfo"}; }

std::optional<Value> SystemInfoFolder::value(std::string_view name) {
  if (name != "msinfo") return std::nullopt;
  for (const auto& folder : folders_) {
    std::error_code ec;
    // The error_code form makes a folder that cannot be examined count as absent instead of
    // throwing.
    if (std::filesystem::is_directory(folder, ec)) return Value::text(folder);
  }
  return std::nullopt;
}

}  // namespace velmora::registry
