/*
 * Looks for a shipped file beside the running executable's real path, then at its libexec place,
 * and takes the first that usable accepts.
 */
#include "platform/process/ProgramFiles.h"

#include <system_error>

namespace velmora::process {

namespace fs = std::filesystem;

fs::path programFile(std::string_view name, const std::function<bool(const fs::path&)>& usable) {
  std::error_code ec;
  const fs::path folder = fs::read_symlink("/proc/self/exe", ec).parent_path();
  if (ec) return fs::path(name);
  for (const fs::path& p : {folder / name, (folder / VELMORA_LIBEXEC_FROM_PROGRAM / name).lexically_normal()})
    if (usable(p)) return p;
  return folder / name;
}

}  // namespace velmora::process
