/*
 * Reads /proc for a root process and everything it started. members() walks the tree from the
 * root, taking children from each thread's children file; treePss() and cpuSecondsByThread() call
 * it afresh each time and then read each member's smaps_rollup or each thread's schedstat.
 * pssByMapping() sums the Pss lines of smaps under the name of the mapping header above them. The
 * only state kept is the root's pid.
 */
#include "ProcessTree.h"

#include <unistd.h>

#include <dirent.h>

#include <fstream>
#include <sstream>

namespace {

std::string procPath(pid_t pid, const char* what) { return "/proc/" + std::to_string(pid) + "/" + what; }

// The ids of a process's threads.
std::vector<std::string> threadsOf(pid_t pid) {
  std::vector<std::string> threads;
  DIR* tasks = opendir(procPath(pid, "task").c_str());
  // A process that has already ended has no task folder, and so yields no threads and no children.
  if (!tasks) return threads;
  while (dirent* task = readdir(tasks))
    if (task->d_name[0] != '.') threads.emplace_back(task->d_name);
  closedir(tasks);
  return threads;
}

void addChildren(pid_t pid, std::vector<pid_t>& into) {
  into.push_back(pid);
  // Children are listed per thread: any thread may have started one.
  std::vector<pid_t> children;
  for (const std::string& thread : threadsOf(pid)) {
    std::ifstream f(procPath(pid, "task/") + thread + "/children");
    for (pid_t child; f >> child;) children.push_back(child);
  }
  // Depth first, in pre-order: each child is followed by all of its own descendants before the
  // next child.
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
    // A header's first field is an address range, with no colon; the figure lines start with a key
    // such as "Pss:".
    if (first.back() != ':') {
      // A mapping's header: address range, permissions, offset, device, inode, then the name.
      std::string permissions, offset, device, inode, name;
      fields >> permissions >> offset >> device >> inode;
      std::getline(fields >> std::ws, name);
      // Mappings with the same name, such as several "[anon]" ones, are summed into one entry.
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

std::map<pid_t, ProcessTree::ThreadTime> ProcessTree::cpuSecondsByThread() const {
  std::map<pid_t, ThreadTime> byThread;
  for (pid_t pid : members()) {
    for (const std::string& thread : threadsOf(pid)) {
      // schedstat: time on the CPU in ns, time waiting for it, number of slices.
      std::ifstream f(procPath(pid, "task/") + thread + "/schedstat");
      double ns = 0;
      // A thread that ended since its folder was listed gives no reading and is left out.
      if (f >> ns) byThread[static_cast<pid_t>(std::stol(thread))] = {pid, ns / 1e9};
    }
  }
  return byThread;
}

std::string ProcessTree::command(pid_t pid) {
  std::ifstream f(procPath(pid, "comm"));
  std::string name;
  std::getline(f, name);
  return name;
}
