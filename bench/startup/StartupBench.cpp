// Start-up and idle cost of the browser, each against a reference measured in the same run.
//
//   velmora_bench_startup <velmora binary> <reference binary> [runs]
//
// Start-up: from fork to the map of the window named "Velmora" (the main window, after the splash's
// 50 ticks), against fork to the map of the reference program's window ("Reference": GTK with a
// WebKitGTK view and nothing else). Also prints the splash's own 50 ticks: from the map of the
// splash window to the map of the main window.
// Idle: CPU time of the browser's own process over 10 s with the main window open and no page, and
// its peak resident memory, against the reference program idling the same way.
// Needs an X server (DISPLAY) without a window manager in the way; top-level windows are then
// children of the root window and their map events reach us directly.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

std::string windowName(Display* d, Window w) {
  XTextProperty prop;
  if (!XGetWMName(d, w, &prop) || !prop.value) return {};
  std::string name(reinterpret_cast<char*>(prop.value), prop.nitems);
  XFree(prop.value);
  return name;
}

pid_t launch(const std::string& binary) {
  const pid_t pid = fork();
  if (pid == 0) {
    const std::string dir = binary.substr(0, binary.find_last_of('/'));
    if (chdir(dir.c_str()) != 0) _exit(127);
    execl(binary.c_str(), binary.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

void stop(pid_t pid) {
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
}

struct Start {
  pid_t pid;
  double firstMapMs = -1;  // the first window of the process that was mapped
  double targetMapMs = -1;
};

// Launches and waits for a mapped top-level window with the given name (a watchdog ends the wait).
Start startAndWait(Display* d, const std::string& binary, const std::string& name) {
  XSelectInput(d, DefaultRootWindow(d), SubstructureNotifyMask);
  XSync(d, True);
  const auto t0 = Clock::now();
  Start s{launch(binary)};
  while (msSince(t0) < 60000) {
    while (XPending(d)) {
      XEvent e;
      XNextEvent(d, &e);
      if (e.type != MapNotify) continue;
      if (s.firstMapMs < 0) s.firstMapMs = msSince(t0);
      // The name may be set just after the map: ask again after a round trip.
      XSync(d, False);
      if (std::getenv("VELMORA_BENCH_DEBUG"))
        std::fprintf(stderr, "mapped 0x%lx \"%s\"\n", e.xmap.window, windowName(d, e.xmap.window).c_str());
      if (windowName(d, e.xmap.window) == name) {
        s.targetMapMs = msSince(t0);
        return s;
      }
    }
    usleep(200);
  }
  std::fprintf(stderr, "no window named %s appeared\n", name.c_str());
  stop(s.pid);
  std::exit(1);
}

// utime + stime of a process in seconds, from /proc.
double cpuSeconds(pid_t pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(f, line);
  std::istringstream rest(line.substr(line.rfind(')') + 2));
  std::vector<std::string> fields;
  for (std::string x; rest >> x;) fields.push_back(x);
  // After the command name: state is field 3; utime and stime are fields 14 and 15.
  return (std::stod(fields.at(11)) + std::stod(fields.at(12))) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

long peakKib(pid_t pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(f, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

struct Idle {
  double cpuPercent;
  long peak;
};

Idle idle(Display* d, const std::string& binary, const std::string& name) {
  Start s = startAndWait(d, binary, name);
  usleep(1000 * 1000);  // let the start-up settle
  const double c0 = cpuSeconds(s.pid);
  const auto t0 = Clock::now();
  usleep(10 * 1000 * 1000);
  const double cpu = cpuSeconds(s.pid) - c0;
  const double wall = msSince(t0) / 1000.0;
  const long peak = peakKib(s.pid);
  stop(s.pid);
  return {100.0 * cpu / wall, peak};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s <velmora> <reference> [runs]\n", argv[0]);
    return 2;
  }
  char velmoraPath[PATH_MAX], referencePath[PATH_MAX];
  if (!realpath(argv[1], velmoraPath) || !realpath(argv[2], referencePath)) {
    std::fprintf(stderr, "no such program\n");
    return 2;
  }
  const std::string velmora = velmoraPath, reference = referencePath;
  const int runs = argc > 3 ? std::atoi(argv[3]) : 5;
  Display* d = XOpenDisplay(nullptr);
  if (!d) {
    std::fprintf(stderr, "no X display\n");
    return 2;
  }

  std::vector<double> ours, floor, splash, firstWindow;
  for (int i = 0; i < runs; ++i) {
    Start r = startAndWait(d, reference, "Reference");
    stop(r.pid);
    floor.push_back(r.targetMapMs);
    Start v = startAndWait(d, velmora, "Velmora");
    stop(v.pid);
    ours.push_back(v.targetMapMs);
    splash.push_back(v.targetMapMs - v.firstMapMs);
    firstWindow.push_back(v.firstMapMs);
  }
  const double o = median(ours), f = median(floor);
  std::printf("start-up: process start to main window shown: %.1f ms (median of %d)\n", o, runs);
  std::printf("start-up: reference GTK window with a WebKitGTK view: %.1f ms\n", f);
  std::printf("start-up: ratio %.2f\n", o / f);
  std::printf("start-up: process start to the splash window shown: %.1f ms\n", median(firstWindow));
  std::printf("start-up: the splash's 50 ticks (splash shown to main window shown): %.1f ms\n", median(splash));

  const Idle oi = idle(d, velmora, "Velmora");
  const Idle ri = idle(d, reference, "Reference");
  std::printf("idle: browser CPU over 10 s: %.3f %% of a core (goal under 0.5 %%)\n", oi.cpuPercent);
  std::printf("idle: reference CPU over 10 s: %.3f %% of a core\n", ri.cpuPercent);
  std::printf("idle: peak memory of the browser's own process: %ld KiB; reference %ld KiB; ratio %.2f\n", oi.peak,
              ri.peak, static_cast<double>(oi.peak) / static_cast<double>(ri.peak));
  XCloseDisplay(d);
  return 0;
}
