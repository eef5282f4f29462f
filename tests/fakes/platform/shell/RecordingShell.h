#pragma once

#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/shell/FileSearch.h"
#include "platform/shell/Shell.h"

namespace velmora::shell {

// For unit tests: remembers the addresses handed over and the programs started, in one list, and
// refuses to start the programs a test names. Files are looked for on the real file system, so a
// test makes a folder for them.
class RecordingShell : public Shell {
 public:
  struct Call {
    std::string what;  // "openUri" or "startProgram"
    std::vector<std::string> args;
    bool operator==(const Call&) const = default;
    friend std::ostream& operator<<(std::ostream& out, const Call& c) {
      out << c.what << "(";
      for (std::size_t i = 0; i < c.args.size(); ++i) out << (i ? ", \"" : "\"") << c.args[i] << "\"";
      return out << ")";
    }
  };
  std::vector<Call> calls;
  std::vector<std::string> unstartable;  // programs whose start fails, besides the empty path
  // The desktop's programs by scheme, for programNameFor; a scheme not listed has none.
  std::map<std::string, std::string> programs;

  void openUri(const std::string& uri) override { calls.push_back({"openUri", {uri}}); }
  std::optional<std::string> programNameFor(const std::string& uri) override {
    const auto found = programs.find(uri.substr(0, uri.find(':')));
    if (found == programs.end()) return std::nullopt;
    return found->second;
  }
  bool startProgram(const std::vector<std::string>& argv) override {
    calls.push_back({"startProgram", argv});
    if (argv.empty() || argv[0].empty()) return false;
    for (const auto& p : unstartable)
      if (p == argv[0]) return false;
    return true;
  }
  std::optional<std::string> findNormalFile(const std::string& folder, const std::string& name) override {
    return shell::findNormalFile(folder, name);
  }
};

}  // namespace velmora::shell
