#include "platform/html/WebProcesses.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace velmora::testing {

namespace {

struct ProcessEntry {
  int parent = 0;
  std::string name;
};

// /proc/<pid>/stat is "pid (name) state ppid ...", and the name may itself hold blanks and parentheses.
bool readStat(int pid, ProcessEntry& entry) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat;
  if (!std::getline(in, stat)) return false;
  const auto open = stat.find('(');
  const auto close = stat.rfind(')');
  if (open == std::string::npos || close == std::string::npos) return false;
  entry.name = stat.substr(open + 1, close - open - 1);
  std::istringstream rest(stat.substr(close + 1));
  char state = 0;
  rest >> state >> entry.parent;
  return true;
}

}  // namespace

std::vector<int> webProcesses() {
  std::map<int, ProcessEntry> all;
  std::error_code ec;
  for (const auto& dir : std::filesystem::directory_iterator("/proc", ec)) {
    const std::string name = dir.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    ProcessEntry entry;
    if (readStat(std::stoi(name), entry)) all[std::stoi(name)] = entry;
  }
  const int self = getpid();
  std::vector<int> found;
  for (const auto& [pid, entry] : all) {
    // The kernel keeps the first 15 bytes of the name.
    if (entry.name != std::string("WebKitWebProcess").substr(0, 15)) continue;
    for (int ancestor = entry.parent; ancestor > 1;) {
      if (ancestor == self) {
        found.push_back(pid);
        break;
      }
      const auto it = all.find(ancestor);
      if (it == all.end()) break;
      ancestor = it->second.parent;
    }
  }
  return found;
}

std::string mountNamespaceOf(int pid) {
  std::error_code ec;
  const auto target = std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/ns/mnt", ec);
  return ec ? std::string() : target.string();
}

}  // namespace velmora::testing
