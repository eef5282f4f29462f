#include "platform/profile/HistoryService.h"

#include <pthread.h>
#include <sched.h>

#include <chrono>
#include <utility>

namespace velmora::profile {

HistoryService::HistoryService(forms::EventLoop& loop, std::string folder, std::string date, MovedAside movedAside,
                               std::size_t bound)
    : loop_(loop), movedAside_(std::move(movedAside)) {
  worker_ = std::thread([this, folder = std::move(folder), date = std::move(date), bound] {
    // Not the program's background thread of the lowest priority: someone waits for each search,
    // and a busy machine must not starve it. A batch thread keeps its fair share but is never put
    // in the place of the thread that wakes it: the loop goes on with the key or page at hand
    // rather than wait for the search or write that it just handed over.
    const sched_param none{};
    pthread_setschedparam(pthread_self(), SCHED_BATCH, &none);
    work(folder, date, bound);
  });
}

HistoryService::~HistoryService() { close(); }

void HistoryService::remember(std::string address, std::string title) {
  if (!AddressHistory::worthRemembering(address)) return;
  // The visit's time is the loop's moment of the visit, not the worker's of the write.
  const std::int64_t when =
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
          .count();
  {
    const std::lock_guard lock(mutex_);
    if (closing_) return;
    writes_.push_back([address = std::move(address), title = std::move(title), when](AddressHistory& history) {
      history.remember(address, title, when);
    });
  }
  // The worker is woken after the current handler (the page's own, which sets the caption): woken at
  // once, it may take this very core for the write while the handler still runs.
  loop_.post([delivery = delivery_, this] {
    if (delivery->open) wake_.notify_one();
  });
}

void HistoryService::search(std::string typed, std::size_t limit, Found found) {
  {
    const std::lock_guard lock(mutex_);
    if (closing_) return;
    search_ = Search{.typed = std::move(typed), .limit = limit, .found = std::move(found)};
  }
  wake_.notify_one();
}

void HistoryService::close() {
  {
    const std::lock_guard lock(mutex_);
    closing_ = true;
    search_.reset();
  }
  wake_.notify_one();
  if (worker_.joinable()) worker_.join();
  // Answers already posted but not yet run find no one to give them to.
  delivery_->open = false;
}

void HistoryService::deliver(std::function<void()> task) {
  loop_.post([delivery = delivery_, task = std::move(task)] {
    if (delivery->open) task();
  });
}

void HistoryService::work(const std::string& folder, const std::string& date, std::size_t bound) {
  for (const MovedDatabase& moved : moveDamagedDatabasesAside(folder, {kHistoryDatabase}, date))
    deliver([this, moved] {
      if (movedAside_) movedAside_(moved);
    });
  std::unique_ptr<AddressHistory> history = AddressHistory::open(folder + "/" + kHistoryDatabase, bound);
  for (;;) {
    std::function<void(AddressHistory&)> write;
    std::optional<Search> search;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return closing_ || !writes_.empty() || search_; });
      // Visits first, so that a search sees every visit made before it; at the end every visit
      // still queued is written, and no search runs.
      if (!writes_.empty()) {
        write = std::move(writes_.front());
        writes_.pop_front();
      } else if (closing_) {
        break;
      } else {
        search.swap(search_);
      }
    }
    if (write) {
      if (history) write(*history);
    } else if (search) {
      std::vector<RememberedPage> found = history ? history->bestMatches(search->typed, search->limit)
                                                  : std::vector<RememberedPage>();
      deliver([found = std::move(found), answer = std::move(search->found)]() mutable { answer(std::move(found)); });
    }
  }
  // The last connection's close folds the log back into the file and removes it.
  history.reset();
}

}  // namespace velmora::profile
