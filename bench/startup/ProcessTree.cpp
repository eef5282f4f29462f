#include "ProcessTree.h"

#include <unistd.h>

#include <dirent.h>

#include <fstream>
#include <sstream>

namespace {

std::string procPath(pid_t pid, const char* what) { return "/proc/" + std::to_string(pid) + "/" + what; }

void addChildren(pid_t pid, std::vector<pid_t>& into) {
  into.push_back(pid);
  // Children are listed per thread: any thread may have started one.
  DIR* tasks = opendir(procPath(pid, "task").c_str());
  if (!tasks) return;
  std::vector<pid_t> children;
  while (dirent* task = readdir(tasks)) {
    if (task->d_name[0] == '.') continue;
    std::ifstream f(procPath(pid, "task/") + task->d_name + "/children");
    for (pid_t child; f >> child;) children.push_back(child);
  }
  closedir(tasks);
  for (pid_t child : children) addChildren(child, into);
}

}  // namespace

std::vector<pid_t> ProcessTree::members() const {
  std::vector<pid_t> all;
  addChildren(root_, all);
  return all;
}

std::map<std::string, long> ProcessTree::pssByMapping(pid_t pid) {
  std::map<std::string, long> byName;
  std::ifstream f(procPath(pid, "smaps"));
  std::string current;
  for (std::string line; std::getline(f, line);) {
    std::istringstream fields(line);
    std::string first;
    fields >> first;
    if (first.empty()) continue;
    if (first.back() != ':') {
      // A mapping's header: address range, permissions, offset, device, inode, then the name.
      std::string permissions, offset, device, inode, name;
      fields >> permissions >> offset >> device >> inode;
      std::getline(fields >> std::ws, name);
      current = name.empty() ? "[anon]" : name;
    } else if (first == "Pss:") {
      long kib = 0;
      fields >> kib;
      byName[current] += kib;
    }
  }
  return byName;
}

long ProcessTree::pss(pid_t pid) {
  std::ifstream f(procPath(pid, "smaps_rollup"));
  for (std::string line; std::getline(f, line);)
    if (line.rfind("Pss:", 0) == 0) return std::stol(line.substr(4));
  return 0;
}

long ProcessTree::treePss() const {
  long sum = 0;
  for (pid_t pid : members()) sum += pss(pid);
  return sum;
}

double ProcessTree::cpuSeconds(pid_t pid) {
  std::ifstream f(procPath(pid, "stat"));
  std::string line;
  std::getline(f, line);
  const auto close = line.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream rest(line.substr(close + 2));
  std::vector<std::string> fields;
  for (std::string x; rest >> x;) fields.push_back(x);
  // After the command name: state is field 3; utime and stime are fields 14 and 15.
  if (fields.size() < 13) return 0;
  return (std::stod(fields[11]) + std::stod(fields[12])) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

std::map<pid_t, double> ProcessTree::cpuSecondsByMember() const {
  std::map<pid_t, double> byMember;
  for (pid_t pid : members()) byMember[pid] = cpuSeconds(pid);
  return byMember;
}

std::string ProcessTree::command(pid_t pid) {
  std::ifstream f(procPath(pid, "comm"));
  std::string name;
  std::getline(f, name);
  return name;
}
