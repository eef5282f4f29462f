// Start-up, memory and idle cost of the browser, each against a reference measured in the same run.
//
//   velmora_bench_startup <velmora binary> <reference binary> [start-up runs] [memory runs]
//
// Start-up: from fork to the map of the window named "Velmora" (the main window, after the splash's
// 50 ticks), against fork to the map of the reference program's window ("Reference": GTK with a
// WebKitGTK view and nothing else). Also prints the splash's own 50 ticks: from the map of the
// splash window to the map of the main window. The two programs take turns.
// Memory and idle: both programs run side by side. PSS of the main process before any page, with the
// difference against the reference per mapping (which libraries and heaps make up the extra); then
// one local page is loaded in both (typed into the address box and confirmed with Enter in the
// browser), and PSS of the whole process tree (UI, web and network processes) follows; then the CPU
// time of each whole tree over 10 s of idling with the page shown, right after it and again from 15 s
// after it.
// Ticks: further rounds run the browser, the reference and the reference with a timer that does
// nothing every 100 ms side by side, and take the settled idle figure of each, so that the cost of
// ten wakeups a second on this machine and the browser's own work in its ticks show apart.
// Every program started gets its own temporary HOME and XDG folders.
// Needs an X server (DISPLAY) without a window manager in the way, and xdotool; top-level windows
// are then children of the root window and their map events reach us directly.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "common/Median.h"
#include "ProcessTree.h"

namespace {

using velmora::bench::median;

using Clock = std::chrono::steady_clock;

// The forms runtime's shortest timer interval, and the splash's ticks before the main window.
constexpr double kTimerMinimumMs = 10;
constexpr int kSplashTicks = 50;
constexpr const char* kPageTitle = "Bench page";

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

// A temporary folder that goes with its owner.
class TemporaryFolder {
 public:
  TemporaryFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "velmora-bench-XXXXXX").string();
    path_ = mkdtemp(pattern.data()) ? pattern : std::string();
  }
  ~TemporaryFolder() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Every program started and still running, so that giving up ends them too.
std::vector<pid_t>& running() {
  static std::vector<pid_t> pids;
  return pids;
}

// A started program with its own HOME and XDG folders (a fresh one unless given one to reuse),
// ended and reaped by the destructor.
class Program {
 public:
  Program(const std::string& binary, const std::vector<std::string>& args = {}, const std::string& reusedHome = {}) {
    pid_ = fork();
    if (pid_ != 0) {
      running().push_back(pid_);
      return;
    }
    const std::string& home = reusedHome.empty() ? home_.path() : reusedHome;
    setenv("HOME", home.c_str(), 1);
    for (const char* xdg : {"XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME"})
      setenv(xdg, (home + "/" + xdg).c_str(), 1);
    const std::string dir = binary.substr(0, binary.find_last_of('/'));
    if (chdir(dir.c_str()) != 0) _exit(127);
    std::vector<char*> argv{const_cast<char*>(binary.c_str())};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(binary.c_str(), argv.data());
    _exit(127);
  }
  ~Program() {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    std::erase(running(), pid_);
  }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;
  pid_t pid() const { return pid_; }

 private:
  TemporaryFolder home_;
  pid_t pid_ = -1;
};

struct Mapped {
  Window window = 0;
  double firstMapMs = -1;  // the first window of the process that was mapped
  double targetMapMs = -1;
};

// Ends the run early, and the programs it started with it: left running, they would share their
// pages with the programs of the next run and make its memory figures wrong.
[[noreturn]] void abandonRun() {
  for (pid_t pid : running()) {
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
  }
  std::exit(1);
}

[[noreturn]] void giveUp(const std::string& what) {
  std::fprintf(stderr, "gave up waiting for %s\n", what.c_str());
  if (std::getenv("VELMORA_BENCH_DEBUG")) std::system("import -window root -depth 8 /tmp/velmora-bench-gave-up.png");
  abandonRun();
}

// Waits for a mapped top-level window with the given name, timed from t0 (a watchdog ends the wait).
// Call watchMaps() before the program starts, so that no map is missed.
void watchMaps(Display* d) {
  XSelectInput(d, DefaultRootWindow(d), SubstructureNotifyMask);
  XSync(d, True);
}
Mapped waitForMap(Display* d, const std::string& name, Clock::time_point t0) {
  Mapped m;
  while (msSince(t0) < 60000) {
    while (XPending(d)) {
      XEvent e;
      XNextEvent(d, &e);
      if (e.type != MapNotify) continue;
      if (m.firstMapMs < 0) m.firstMapMs = msSince(t0);
      // The name may be set just after the map: ask again after a round trip.
      XSync(d, False);
      if (std::getenv("VELMORA_BENCH_DEBUG"))
        std::fprintf(stderr, "mapped 0x%lx \"%s\"\n", e.xmap.window, windowName(d, e.xmap.window).c_str());
      if (windowName(d, e.xmap.window) == name) {
        m.window = e.xmap.window;
        m.targetMapMs = msSince(t0);
        return m;
      }
    }
    usleep(200);
  }
  giveUp("a window named " + name);
}

// Waits until the window's title is the given one (a watchdog ends the wait).
void waitForName(Display* d, Window w, const std::string& name) {
  const auto t0 = Clock::now();
  while (windowName(d, w) != name) {
    if (msSince(t0) > 60000) giveUp("the title \"" + name + "\"");
    usleep(10 * 1000);
  }
}

void settle() { usleep(3 * 1000 * 1000); }

// Runs a helper program and waits for it; the run is abandoned when it fails.
void run(const std::vector<std::string>& args) {
  const pid_t pid = fork();
  if (pid == 0) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s failed\n", args[0].c_str());
    abandonRun();
  }
}

// Types the address into the browser's address box and confirms it with Enter, as a user does, by
// way of the end-to-end driver, which knows where the box is.
void enterAddress(Window mainWindow, const std::string& address) {
  const std::string window = std::to_string(mainWindow);
  // Raised first: the reference's window may lie over the address box.
  run({"xdotool", "windowraise", window});
  run({"/usr/bin/python3", "-c",
       "import sys; sys.path.insert(0, sys.argv[1]); import driver; "
       "driver.enter_address(driver.Window(sys.argv[2]), sys.argv[3])",
       VELMORA_E2E_DRIVER_FOLDER, window, address});
}

struct StartFigures {
  double mainWindowMs, splashMs, firstWindowMs;
};

StartFigures timeStart(Display* d, const std::string& binary, const std::string& name, const std::string& home = {}) {
  watchMaps(d);
  const auto t0 = Clock::now();
  Program program(binary, {}, home);
  const Mapped m = waitForMap(d, name, t0);
  return {m.targetMapMs, m.targetMapMs - m.firstMapMs, m.firstMapMs};
}

struct IdleFigures {
  double cpuPercent = 0;  // whole tree, of one core
  std::vector<std::pair<std::string, double>> byProcess;
};

struct MemoryFigures {
  long mainPss = 0;                       // KiB, main process, before any page
  std::map<std::string, long> byMapping;  // the same by mapping
  std::map<std::string, long> byMappingAfterPage;
  long treePss = 0;                       // KiB, whole tree after one page
  std::vector<std::pair<std::string, long>> byProcess;
  IdleFigures idle;         // the 10 s after the page
  IdleFigures idleSettled;  // 10 s from 15 s after the page
};

// CPU time used between two readings, in % of a core, by process of the tree.
std::map<pid_t, double> cpuPercentOver(const std::map<pid_t, ProcessTree::ThreadTime>& before,
                                       const std::map<pid_t, ProcessTree::ThreadTime>& after, double wallSeconds) {
  std::map<pid_t, double> byProcess;
  for (const auto& [thread, time] : after) {
    auto it = before.find(thread);
    byProcess[time.process] += 100.0 * (time.seconds - (it == before.end() ? 0.0 : it->second.seconds)) / wallSeconds;
  }
  return byProcess;
}

// How long each idle figure is taken over.
constexpr unsigned kIdleWindowUs = 10 * 1000 * 1000;

// The CPU time of each tree over the same next 10 s.
void measureIdle(const std::vector<std::pair<const ProcessTree*, IdleFigures*>>& trees) {
  std::vector<std::map<pid_t, ProcessTree::ThreadTime>> before;
  for (const auto& [tree, figures] : trees) before.push_back(tree->cpuSecondsByThread());
  const auto t0 = Clock::now();
  usleep(kIdleWindowUs);
  std::vector<std::map<pid_t, ProcessTree::ThreadTime>> after;
  for (const auto& [tree, figures] : trees) after.push_back(tree->cpuSecondsByThread());
  const double wall = msSince(t0) / 1000.0;
  for (std::size_t i = 0; i < trees.size(); ++i) {
    IdleFigures& figures = *trees[i].second;
    for (const auto& [pid, percent] : cpuPercentOver(before[i], after[i], wall)) {
      figures.cpuPercent += percent;
      figures.byProcess.emplace_back(ProcessTree::command(pid), percent);
    }
  }
}

// Both engines keep working for some seconds after a page (the reference's main process uses
// 1 to 2 % of a core then, against 0.1 % later), and GTK blinks the cursor in the address box for
// 10 s after the last key: idle figures that leave all that out start this long after the page.
constexpr unsigned kSettledAfterPageUs = 15 * 1000 * 1000;

// A program of a side-by-side round: started with its window mapped, then given the page. The
// browser gets it typed into its address box; a reference loads it on SIGUSR1.
class Subject {
 public:
  static constexpr const char* kBrowser = "Velmora";
  Subject(Display* d, const std::string& binary, const std::vector<std::string>& args, std::string name)
      : d_(d), name_(std::move(name)) {
    watchMaps(d);
    program_.emplace(binary, args);
    window_ = waitForMap(d, name_, Clock::now()).window;
  }
  pid_t pid() const { return program_->pid(); }
  void loadPage(const std::string& page) const {
    if (name_ == kBrowser)
      enterAddress(window_, page);
    else
      kill(pid(), SIGUSR1);
  }
  void waitForPage() const { waitForName(d_, window_, name_ + (name_ == kBrowser ? "  -  " : " - ") + kPageTitle); }

 private:
  Display* d_;
  std::string name_;
  std::optional<Program> program_;
  Window window_ = 0;
};

// One round of the memory and idle figures for both programs side by side.
std::pair<MemoryFigures, MemoryFigures> measureMemory(Display* d, const std::string& velmora,
                                                      const std::string& reference, const std::string& page) {
  const Subject ours(d, velmora, {}, Subject::kBrowser);
  const Subject theirs(d, reference, {"file://" + page}, "Reference");
  settle();

  MemoryFigures o, r;
  o.byMapping = ProcessTree::pssByMapping(ours.pid());
  r.byMapping = ProcessTree::pssByMapping(theirs.pid());
  o.mainPss = ProcessTree::pss(ours.pid());
  r.mainPss = ProcessTree::pss(theirs.pid());

  for (const Subject* subject : {&ours, &theirs}) subject->loadPage(page);
  for (const Subject* subject : {&ours, &theirs}) subject->waitForPage();
  settle();
  o.byMappingAfterPage = ProcessTree::pssByMapping(ours.pid());
  r.byMappingAfterPage = ProcessTree::pssByMapping(theirs.pid());
  for (auto [subject, figures] : {std::pair{&ours, &o}, std::pair{&theirs, &r}}) {
    for (pid_t pid : ProcessTree(subject->pid()).members()) {
      const long kib = ProcessTree::pss(pid);
      figures->treePss += kib;
      figures->byProcess.emplace_back(ProcessTree::command(pid), kib);
    }
  }

  const ProcessTree ourTree(ours.pid()), theirTree(theirs.pid());
  measureIdle({{&ourTree, &o.idle}, {&theirTree, &r.idle}});
  usleep(kSettledAfterPageUs - kIdleWindowUs);
  measureIdle({{&ourTree, &o.idleSettled}, {&theirTree, &r.idleSettled}});
  return {o, r};
}

// The design's two 100 ms timers wake the browser ten times a second; the reference never wakes
// once its page has settled. One round of the settled idle figures of the browser, the reference
// and a reference that wakes every 100 ms with a timer that does nothing, side by side: what those
// wakeups cost on this machine, and what the browser's ticks do beyond them. A round of its own,
// because a third program that maps the same libraries would lower the others' PSS.
struct TickFigures {
  IdleFigures browser, reference, ticking;
};
TickFigures measureTicks(Display* d, const std::string& velmora, const std::string& reference,
                         const std::string& page) {
  const std::string url = "file://" + page;
  const Subject ours(d, velmora, {}, Subject::kBrowser);
  const Subject theirs(d, reference, {url}, "Reference");
  const Subject ticking(d, reference, {"--ticking", url}, "Ticking reference");
  settle();
  for (const Subject* subject : {&ours, &theirs, &ticking}) subject->loadPage(page);
  for (const Subject* subject : {&ours, &theirs, &ticking}) subject->waitForPage();
  settle();  // as the memory round waits before its readings
  usleep(kSettledAfterPageUs);
  TickFigures figures;
  const ProcessTree ourTree(ours.pid()), theirTree(theirs.pid()), tickingTree(ticking.pid());
  measureIdle({{&ourTree, &figures.browser}, {&theirTree, &figures.reference}, {&tickingTree, &figures.ticking}});
  return figures;
}

std::string writePage(const std::string& folder) {
  const std::string path = folder + "/page.html";
  std::ofstream(path) << "<!DOCTYPE html><html><head><title>" << kPageTitle << "</title></head><body><p>"
                      << std::string(2000, 'x') << "</p></body></html>";
  return path;
}

void printMappingDifference(const char* when, const std::map<std::string, long>& ours,
                            const std::map<std::string, long>& theirs) {
  std::map<std::string, long> difference;
  for (const auto& [name, kib] : ours) difference[name] += kib;
  for (const auto& [name, kib] : theirs) difference[name] -= kib;
  std::vector<std::pair<long, std::string>> rows;
  for (const auto& [name, kib] : difference)
    if (std::labs(kib) >= 64) rows.emplace_back(kib, name);
  std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  std::printf("memory: the main process's PSS %s against the reference's, by mapping (|difference| >= 64 KiB):\n", when);
  std::printf("  %8s %8s %8s  %s\n", "extra", "browser", "ref", "mapping");
  for (const auto& [kib, name] : rows) {
    auto get = [&](const std::map<std::string, long>& m) {
      auto it = m.find(name);
      return it == m.end() ? 0L : it->second;
    };
    std::printf("  %8ld %8ld %8ld  %s\n", kib, get(ours), get(theirs), name.c_str());
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s <velmora> <reference> [start-up runs] [memory runs]\n", argv[0]);
    return 2;
  }
  char velmoraPath[PATH_MAX], referencePath[PATH_MAX];
  if (!realpath(argv[1], velmoraPath) || !realpath(argv[2], referencePath)) {
    std::fprintf(stderr, "no such program\n");
    return 2;
  }
  const std::string velmora = velmoraPath, reference = referencePath;
  const int runs = argc > 3 ? std::atoi(argv[3]) : 10;
  const int memoryRuns = argc > 4 ? std::atoi(argv[4]) : 3;
  Display* d = XOpenDisplay(nullptr);
  if (!d) {
    std::fprintf(stderr, "no X display\n");
    return 2;
  }

  // The first start in a new home fills the caches a program keeps there (GStreamer's plugin
  // registry, for one); every later start finds them. The figures that count are the later
  // starts', each program in a home of its own that it keeps from run to run.
  TemporaryFolder velmoraHome, referenceHome;
  const StartFigures firstOurs = timeStart(d, velmora, "Velmora", velmoraHome.path());
  const StartFigures firstTheirs = timeStart(d, reference, "Reference", referenceHome.path());
  std::vector<double> ours, floor, splash, firstWindow;
  for (int i = 0; i < runs; ++i) {
    // Alternate which goes first, so that neither always meets a freshly busy machine.
    const bool referenceFirst = i % 2 == 0;
    if (referenceFirst) floor.push_back(timeStart(d, reference, "Reference", referenceHome.path()).mainWindowMs);
    const StartFigures v = timeStart(d, velmora, "Velmora", velmoraHome.path());
    if (!referenceFirst) floor.push_back(timeStart(d, reference, "Reference", referenceHome.path()).mainWindowMs);
    ours.push_back(v.mainWindowMs);
    splash.push_back(v.splashMs);
    firstWindow.push_back(v.firstWindowMs);
  }
  const double o = median(ours), f = median(floor);
  const double budget = f + kSplashTicks * kTimerMinimumMs + 100;
  std::printf("start-up: process start to main window shown: %.1f ms (median of %d)\n", o, runs);
  std::printf("start-up: reference GTK window with a WebKitGTK view: %.1f ms\n", f);
  std::printf("start-up: ratio %.2f; budget (reference + %d ticks of %.0f ms + 100 ms) %.1f ms: %s\n", o / f,
              kSplashTicks, kTimerMinimumMs, budget, o <= budget ? "within" : "OVER");
  std::printf("start-up: process start to the splash window shown: %.1f ms\n", median(firstWindow));
  std::printf("start-up: the splash's 50 ticks (splash shown to main window shown): %.1f ms\n", median(splash));
  std::printf("start-up: the first start in a new home: %.1f ms, the reference's %.1f ms\n", firstOurs.mainWindowMs,
              firstTheirs.mainWindowMs);

  TemporaryFolder pages;
  const std::string page = writePage(pages.path());
  std::vector<double> mainOurs, mainTheirs, treeOurs, treeTheirs, cpuOurs, cpuTheirs, settledOurs, settledTheirs;
  MemoryFigures lastOurs, lastTheirs;
  for (int i = 0; i < memoryRuns; ++i) {
    std::tie(lastOurs, lastTheirs) = measureMemory(d, velmora, reference, page);
    mainOurs.push_back(lastOurs.mainPss / 1024.0);
    mainTheirs.push_back(lastTheirs.mainPss / 1024.0);
    treeOurs.push_back(lastOurs.treePss / 1024.0);
    treeTheirs.push_back(lastTheirs.treePss / 1024.0);
    cpuOurs.push_back(lastOurs.idle.cpuPercent);
    cpuTheirs.push_back(lastTheirs.idle.cpuPercent);
    settledOurs.push_back(lastOurs.idleSettled.cpuPercent);
    settledTheirs.push_back(lastTheirs.idleSettled.cpuPercent);
  }
  auto line = [](const char* what, double ours, double theirs, const char* unit, double allowance) {
    std::printf("%s: browser %.2f %s, reference %.2f %s, extra %.2f %s, ratio %.3f (goal: extra at most %.1f %s)\n", what,
                ours, unit, theirs, unit, ours - theirs, unit, ours / theirs, allowance, unit);
  };
  std::printf("medians of %d rounds, the two programs side by side:\n", memoryRuns);
  line("memory: PSS of the main process before any page", median(mainOurs), median(mainTheirs), "MiB", 12);
  line("memory: PSS of the whole tree after one page", median(treeOurs), median(treeTheirs), "MiB", 12);
  line("idle: CPU of the whole tree over 10 s, page shown", median(cpuOurs), median(cpuTheirs), "% of a core", 0.2);
  line("idle: the same from 15 s after the page", median(settledOurs), median(settledTheirs), "% of a core", 0.2);
  std::printf("memory: the last round's trees after one page, PSS by process (KiB):\n");
  for (const auto* figures : {&lastOurs, &lastTheirs})
    for (const auto& [command, kib] : figures->byProcess)
      std::printf("  %-10s %-20s %8ld\n", figures == &lastOurs ? "browser" : "reference", command.c_str(), kib);
  std::printf("idle: the last round's trees, CPU by process (%% of a core; after the page, from 15 s after it):\n");
  for (const auto* figures : {&lastOurs, &lastTheirs})
    for (std::size_t i = 0; i < figures->idle.byProcess.size(); ++i) {
      const auto& [command, percent] = figures->idle.byProcess[i];
      const auto& settled = figures->idleSettled.byProcess;
      std::printf("  %-10s %-20s %8.3f %8.3f\n", figures == &lastOurs ? "browser" : "reference", command.c_str(), percent,
                  i < settled.size() && settled[i].first == command ? settled[i].second : std::nan(""));
    }
  printMappingDifference("before any page", lastOurs.byMapping, lastTheirs.byMapping);
  printMappingDifference("after one page", lastOurs.byMappingAfterPage, lastTheirs.byMappingAfterPage);

  std::vector<double> tickedBrowser, tickedReference, ticking;
  for (int i = 0; i < memoryRuns; ++i) {
    const TickFigures round = measureTicks(d, velmora, reference, page);
    tickedBrowser.push_back(round.browser.cpuPercent);
    tickedReference.push_back(round.reference.cpuPercent);
    ticking.push_back(round.ticking.cpuPercent);
  }
  const double browserCpu = median(tickedBrowser), referenceCpu = median(tickedReference),
               tickingCpu = median(ticking);
  std::printf("idle, the browser's 100 ms ticks: medians of %d rounds from 15 s after the page, the browser, the "
              "reference and a reference that wakes every 100 ms (a timer that does nothing) side by side:\n",
              memoryRuns);
  std::printf("idle: browser %.2f, ticking reference %.2f, reference %.2f %% of a core\n", browserCpu, tickingCpu,
              referenceCpu);
  std::printf("idle: the wakeups alone %.2f %% of a core, the browser beyond them %.2f %% of a core\n",
              tickingCpu - referenceCpu, browserCpu - tickingCpu);
  XCloseDisplay(d);
  return 0;
}
