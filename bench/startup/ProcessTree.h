#pragma once

#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

// What /proc tells about a running program and the processes it started: memory by mapping and
// CPU time. Every figure is read afresh on each call.
class ProcessTree {
 public:
  explicit ProcessTree(pid_t root) : root_(root) {}

  // The root and every process below it, the root first.
  std::vector<pid_t> members() const;
  // Proportional set size in KiB of one process, by the mapped file or the kind of anonymous
  // memory ("[heap]", "[anon]", "[stack]", ...).
  static std::map<std::string, long> pssByMapping(pid_t pid);
  static long pss(pid_t pid);
  // PSS of the root and all below it, in KiB.
  long treePss() const;
  // utime + stime of every member, in seconds.
  std::map<pid_t, double> cpuSecondsByMember() const;
  static double cpuSeconds(pid_t pid);
  static std::string command(pid_t pid);

 private:
  pid_t root_;
};
