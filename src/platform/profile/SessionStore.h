#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/forms/EventLoop.h"

namespace velmora::profile {

// What a run keeps of the page it shows, so that the next run can offer it back after a crash.
struct KeptPage {
  std::string state;    // the view's history in the engine's own form; empty keeps nothing
  std::string address;  // the address shown
  bool loading = false;  // the page had not finished loading
  bool operator==(const KeptPage&) const = default;
};

// The file names in the data folder: the page kept, and the marker that says a run is still going
// (absent after a clean end).
inline constexpr const char* kSessionFile = "session";
inline constexpr const char* kRunningMarker = "running";

// The kept page of a run that did not end cleanly, if it is worth offering back: none when the run
// ended cleanly, when it ended soon after it had itself restored a page (the page may be what ends
// it), or when nothing readable was kept. Reads the files in `folder`.
std::optional<KeptPage> pageToOfferBack(const std::string& folder);

// The session file's form, for the reader above and for the tests.
std::string encodeKeptPage(const KeptPage& page);
std::optional<KeptPage> decodeKeptPage(const std::string& bytes);

// Keeps the page a run shows in the data folder, off the loop: one worker thread reads what the last
// run left and does every write. Writes come at most once per `interval` (the newest page waits for
// the next one, so that the last page is always written) and each replaces its file atomically. The marker says that the run
// is going; close() removes it, so only a run that did not end cleanly leaves one. Calls come from
// the loop's thread and return at once.
class SessionStore {
 public:
  using LastRun = std::function<void(std::optional<KeptPage>)>;
  struct Timing {
    int intervalMs = 1000;      // at most one write of the page per interval
    int restoredGraceMs = 30000;  // an end this soon after a restore is not offered back
  };

  // Starts the worker on `folder`: it reads what the last run left, hands the page worth offering
  // back (or none) to `lastRun` on the loop, then marks this run as going.
  SessionStore(forms::EventLoop& loop, std::string folder, LastRun lastRun, Timing timing);
  SessionStore(forms::EventLoop& loop, std::string folder, LastRun lastRun)
      : SessionStore(loop, std::move(folder), std::move(lastRun), Timing{}) {}
  // Closes, as close() does.
  ~SessionStore();
  SessionStore(const SessionStore&) = delete;
  SessionStore& operator=(const SessionStore&) = delete;

  // The page has changed: `take` gives it as it stands when the write is due, on the loop, so that
  // a series of changes within the interval takes the page once. An empty state removes the kept page.
  using Take = std::function<KeptPage()>;
  void keep(Take take);
  void keep(KeptPage page) {
    keep([page = std::move(page)] { return page; });
  }
  // This run has just restored the last run's page: should it end without closing within the grace,
  // the next run does not offer the page back again.
  void restored();
  // Removes the marker and ends the worker once it has done what it was given; waits for that. A
  // page still waiting for its write is dropped, and nothing is written after it. For the program's
  // ending steps; runs again as nothing.
  void close();

  // Runs on the worker after each write of the page (for the benchmark and the tests).
  std::function<void(const KeptPage&)> onWritten;

 private:
  struct Delivery {
    bool open = true;
  };
  void writeNow();
  void markRunning(bool restored);
  void enqueue(std::function<void()> job);
  void work();

  forms::EventLoop& loop_;
  const std::string folder_;
  const Timing timing_;
  std::shared_ptr<Delivery> delivery_ = std::make_shared<Delivery>();

  // Loop side: the debounce.
  Take waiting_;
  std::optional<std::int64_t> lastWriteMs_;
  std::optional<forms::EventLoop::TimerId> writeTimer_;
  std::optional<forms::EventLoop::TimerId> graceTimer_;
  bool closed_ = false;

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  bool closing_ = false;

  std::thread worker_;  // last: started when everything it uses is in place
};

}  // namespace velmora::profile
