/*
 * Finds a sound file by name: a bare name is tried beside the program, in the data folder derived
 * from it, and in the working folder, in that order. A name with a slash is used directly. Both
 * folders are fixed when the locator is built.
 */
#include "platform/sound/SoundFileLocator.h"

#include <system_error>

namespace velmora::sound {

namespace fs = std::filesystem;

namespace {

bool isFile(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(p, ec);
}

}  // namespace

// An empty program folder leaves the data folder empty, so find skips both; lexically_normal folds
// "bin/../share/velmora" without touching the disk.
SoundFileLocator::SoundFileLocator(fs::path programFolder, fs::path workingFolder)
    : programFolder_(std::move(programFolder)), workingFolder_(std::move(workingFolder)) {
  // The build says where the data goes relative to the program ("../share/velmora" for bin/).
  if (!programFolder_.empty()) dataFolder_ = (programFolder_ / VELMORA_DATA_FROM_PROGRAM).lexically_normal();
}

SoundFileLocator SoundFileLocator::forThisProcess() {
  std::error_code ec;
  // When either query fails, its folder stays empty and find leaves it out.
  fs::path program = fs::read_symlink("/proc/self/exe", ec);
  fs::path programFolder = ec ? fs::path() : program.parent_path();
  fs::path working = fs::current_path(ec);
  return SoundFileLocator(std::move(programFolder), ec ? fs::path() : std::move(working));
}

fs::path SoundFileLocator::find(const std::string& name) const {
  if (name.empty()) return {};
  const fs::path given(name);
  if (name.find('/') != std::string::npos) {
    // A relative name is taken against the working folder captured at construction, not the
    // current one.
    const fs::path p = given.is_absolute() || workingFolder_.empty() ? given : workingFolder_ / given;
    return isFile(p) ? p : fs::path();
  }
  for (const fs::path* folder : {&programFolder_, &dataFolder_, &workingFolder_}) {
    if (folder->empty()) continue;
    const fs::path p = *folder / given;
    if (isFile(p)) return p;
  }
  return {};
}

}  // namespace velmora::sound
