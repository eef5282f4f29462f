#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include "platform/forms/EventLoop.h"

namespace velmora::profile {

// The sites, by host, on which the user switched content blocking off. A profile keeps them in one
// small file of its data folder, one host a line; a run that keeps no saved data holds them in
// memory only and ends with them. The file is read and written on a thread of its own: the loop
// asks and changes the set in memory and never waits for the disk.
class BlockingChoices {
 public:
  // The file's name in the profile's data folder.
  static constexpr const char* kFileName = "blocking-off.txt";

  // `file` empty: nothing is read or written. Otherwise the worker reads it at once and hands the
  // hosts to the loop; `loaded` runs there after that (for the tests and the benchmarks).
  BlockingChoices(forms::EventLoop& loop, std::string file, std::function<void()> loaded = {});
  // Writes what is pending, as close() does.
  ~BlockingChoices();
  BlockingChoices(const BlockingChoices&) = delete;
  BlockingChoices& operator=(const BlockingChoices&) = delete;

  // Hosts are compared without regard to case; an empty host (no site) is always blocked.
  bool blockingOn(const std::string& host) const;
  // Changes the choice now; the file follows on the worker, replaced whole so that a crash leaves
  // either the old set or the new one.
  void setBlockingOn(const std::string& host, bool on);

  // Writes what is still queued and ends the worker; waits for it. Later changes stay in memory.
  void close();

 private:
  // What the posted tasks hold of this object: they run on the loop, maybe after it is gone.
  struct Delivery {
    bool open = true;
  };
  void work();

  forms::EventLoop& loop_;
  const std::string file_;
  std::function<void()> loaded_;
  std::shared_ptr<Delivery> delivery_ = std::make_shared<Delivery>();
  std::set<std::string> off_;
  // Changes made before the file was read win over what it says.
  std::set<std::string> changedBeforeLoad_;
  bool fileRead_ = false;

  std::mutex mutex_;
  std::condition_variable wake_;
  std::optional<std::set<std::string>> toWrite_;
  bool closing_ = false;
  std::thread worker_;  // last: started when everything it uses is in place
};

}  // namespace velmora::profile
