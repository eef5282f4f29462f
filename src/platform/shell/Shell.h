#pragma once

#include <optional>
#include <string>
#include <vector>

namespace velmora::shell {

// What the windows ask of the desktop: hand an address to the program the user chose for it, start
// a program, look for a file. Programs are always started from an argument vector, never through a
// command interpreter, so no character of an argument has a meaning of its own.
class Shell {
 public:
  virtual ~Shell() = default;

  // Hands the address as it is to the desktop's handler for its scheme and returns at once. Whether
  // a handler took it is not reported: the caller has nothing to do about it.
  virtual void openUri(const std::string& uri) = 0;

  // The name of the desktop's program for the address's scheme, as the desktop shows it (the one
  // openUri would hand the address to), or nothing when none is set up.
  virtual std::optional<std::string> programNameFor(const std::string& uri) = 0;

  // Starts argv[0] with the arguments that follow, its window shown normally, and does not wait for
  // it. False when the program cannot be started (no such file, not executable, empty path).
  virtual bool startProgram(const std::vector<std::string>& argv) = 0;

  // The full path of the normal file (not hidden, not a folder) called `name` in `folder`, or
  // nothing. Names are matched without regard to the case of ASCII letters, as the design's file
  // system did; an exact match wins over one that differs only in case.
  virtual std::optional<std::string> findNormalFile(const std::string& folder, const std::string& name) = 0;
};

}  // namespace velmora::shell
