/*
 * Answers the "path" value by splitting the search path into folders and returning the first
 * preferred program found there as an executable regular file. Nothing is cached, so each query
 * sees the current search path and files.
 */
#include "platform/registry/SystemInfoProgram.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace velmora::registry {

namespace fs = std::filesystem;

namespace {

bool isExecutableFile(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(p, ec) && ::access(p.c_str(), X_OK) == 0;
}

}  // namespace

SystemInfoProgram::SystemInfoProgram(std::vector<std::string> programs, std::function<std::string()> searchPath)
    : programs_(std::move(programs)), searchPath_(std::move(searchPath)) {}

std::vector<std::string> SystemInfoProgram::wellKnownPrograms() {
  return {"hardinfo2", "hardinfo", "kinfocenter", "lshw-gtk", "gnome-system-monitor"};
}

std::string SystemInfoProgram::processSearchPath() {
  const char* path = std::getenv("PATH");
  return path ? path : "";
}

std::optional<Value> SystemInfoProgram::value(std::string_view name) {
  if (name != "path") return std::nullopt;
  std::vector<fs::path> folders;
  const std::string search = searchPath_();
  // Each entry runs up to the next ':' or to the end: "/usr/bin::/bin" gives "/usr/bin", then an
  // empty entry that is skipped, then "/bin".
  for (std::size_t start = 0; start <= search.size();) {
    const std::size_t end = std::min(search.find(':', start), search.size());
    // An empty entry would mean the working folder, which is no place where a tool is installed.
    if (end > start) folders.emplace_back(search.substr(start, end - start));
    start = end + 1;
  }
  // Programs form the outer loop, so a preferred program in a late folder wins over a lesser one
  // in an early folder.
  for (const auto& program : programs_)
    for (const auto& folder : folders)
      if (isExecutableFile(folder / program)) return Value::text((folder / program).string());
  return std::nullopt;
}

}  // namespace velmora::registry
