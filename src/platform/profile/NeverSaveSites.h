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

// The file, in the data folder, of the sites whose logins the user never wants to be asked about:
// one origin a line.
inline constexpr const char* kNeverSaveFile = "logins-never-saved";

// The sites the user said "never" for when asked to keep a login. The file is read and written by a
// worker thread, never on the loop: read once at start, and written whole, atomically (a new file
// renamed over the old one), as soon as a site is added, so that a crash right after the answer
// still keeps it. Calls come from the loop's thread.
class NeverSaveSites {
 public:
  // Starts the worker, which reads the file; `loaded` runs on the loop once it has been read.
  NeverSaveSites(forms::EventLoop& loop, std::string folder, std::function<void()> loaded = {});
  // Writes what is pending, as close() does.
  ~NeverSaveSites();
  NeverSaveSites(const NeverSaveSites&) = delete;
  NeverSaveSites& operator=(const NeverSaveSites&) = delete;

  // The sites known so far: empty until the file has been read.
  const std::set<std::string>& sites() const { return sites_; }
  bool loaded() const { return loaded_; }
  // Adds the site and has the file written at once (once it has been read, when that is later).
  void add(const std::string& origin);
  // Writes what is pending and ends the worker; waits for that. Later calls add in memory only.
  void close();

  // The file's text for the sites, and the sites a file's text names.
  static std::string text(const std::set<std::string>& sites);
  static std::set<std::string> parse(const std::string& text);

 private:
  struct Shared;
  void work();
  void write();

  forms::EventLoop& loop_;
  std::string path_;
  std::set<std::string> sites_;
  bool loaded_ = false;
  std::shared_ptr<Shared> shared_;
  std::thread worker_;
};

}  // namespace velmora::profile
