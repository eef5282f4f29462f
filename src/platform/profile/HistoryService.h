#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/forms/EventLoop.h"
#include "platform/profile/AddressHistory.h"
#include "platform/profile/DatabaseCheck.h"

namespace velmora::profile {

// The remembered pages, kept off the loop: one worker thread owns the database and does all of its
// work (the check and opening at start, one write per visit, the search per typed character), and
// hands what the loop must learn back to it through the loop's posted tasks. Calls come from the
// loop's thread and return at once; nothing of the loop or its windows is touched on the worker.
class HistoryService {
 public:
  using Found = std::function<void(std::vector<RememberedPage>)>;
  using MovedAside = std::function<void(const MovedDatabase&)>;

  // Starts the worker on the history in `folder`: it checks the file, moves a damaged one aside
  // (named with `date`, as YYYY-MM-DD), and opens it, making a new one when it is missing. When a
  // file was moved aside, `movedAside` runs once on the loop.
  HistoryService(forms::EventLoop& loop, std::string folder, std::string date, MovedAside movedAside = {},
                 std::size_t bound = AddressHistory::kBound);
  // Closes, as close() does.
  ~HistoryService();
  HistoryService(const HistoryService&) = delete;
  HistoryService& operator=(const HistoryService&) = delete;

  // One visit of the page, now.
  void remember(std::string address, std::string title);
  // The best matches for the typed text, delivered later on the loop through `found`. A search that
  // has not started yet when the next one comes is replaced by it: its `found` never runs, as no
  // one waits for the answer to a text that was typed over. Without a usable file the answer is
  // an empty list.
  void search(std::string typed, std::size_t limit, Found found);

  // Writes what is still queued, then closes the database, which folds its log back into the file
  // and removes it, and ends the worker; waits for all of that. After it nothing more is delivered
  // to the loop, and further calls do nothing. For the program's ending steps; runs again as nothing.
  void close();

 private:
  struct Search {
    std::string typed;
    std::size_t limit;
    Found found;
  };
  // What the posted tasks hold of this object: they run on the loop, maybe after it is gone.
  struct Delivery {
    bool open = true;
  };
  void work(const std::string& folder, const std::string& date, std::size_t bound);
  void deliver(std::function<void()> task);

  forms::EventLoop& loop_;
  MovedAside movedAside_;
  std::shared_ptr<Delivery> delivery_ = std::make_shared<Delivery>();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void(AddressHistory&)>> writes_;
  std::optional<Search> search_;
  bool closing_ = false;

  std::thread worker_;  // last: started when everything it uses is in place
};

}  // namespace velmora::profile
