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
  // The CPU time of every thread of every member, in seconds, to the nanosecond (the scheduler's
  // own account; utime and stime count whole clock ticks of 10 ms). A thread that ends between two
  // readings takes its time since the first with it.
  struct ThreadTime {
    pid_t process;
    double seconds;
  };
  std::map<pid_t, ThreadTime> cpuSecondsByThread() const;
  static std::string command(pid_t pid);

 private:
  pid_t root_;
};
