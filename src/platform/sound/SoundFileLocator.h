#pragma once

#include <filesystem>
#include <string>

namespace velmora::sound {

// Finds a sound file by the name the program gives. A bare file name is looked up beside the
// program first (the build tree), then in the installed data folder (share/velmora of the
// program's prefix, for a program in bin/), and last in the working folder, so the sounds shipped with
// the program win over stray files in whatever folder it was started from. A name with a folder is
// taken as it is.
class SoundFileLocator {
 public:
  SoundFileLocator(std::filesystem::path programFolder, std::filesystem::path workingFolder);
  // The running program's folder (from /proc/self/exe) and the current working folder.
  static SoundFileLocator forThisProcess();

  // The file to play, or an empty path when there is none.
  std::filesystem::path find(const std::string& name) const;

 private:
  std::filesystem::path programFolder_;
  std::filesystem::path dataFolder_;
  std::filesystem::path workingFolder_;
};

}  // namespace velmora::sound
