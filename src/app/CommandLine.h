#pragma once

#include <string>
#include <vector>

namespace velmora::app {

// The program's command line, velmora [OPTION...] [ADDRESS], read with GLib's option parser before
// anything needs a display.
struct CommandLine {
  // What the program does after reading its command line.
  enum class Next { Run, Exit };

  Next next = Next::Run;
  // The exit status when next is Exit: 0 after --help and --version, 2 after a usage error.
  int exitStatus = 0;
  // Printed before exiting: the usage or the version on standard output, an error on standard error.
  std::string standardOutput;
  std::string standardError;

  // --private: a session that keeps no site data.
  bool privateSession = false;
  // The address to open at start, as if typed into the address box; empty when none was given.
  std::string address;

  // Reads arguments as main receives them, the program's name first.
  static CommandLine parse(const std::vector<std::string>& arguments);
};

}  // namespace velmora::app
