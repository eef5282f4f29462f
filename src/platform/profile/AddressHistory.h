#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace velmora::profile {

// The file name of the remembered pages in the data folder.
inline constexpr const char* kHistoryDatabase = "history.sqlite";

// One page the user has visited.
struct RememberedPage {
  std::string address;
  std::string title;
  std::int64_t lastVisit = 0;  // microseconds since 1970
  std::int64_t visits = 0;
  bool operator==(const RememberedPage&) const = default;
};

// The pages the user visits, kept in a small SQLite database: each address once, with its latest
// title, the time of its last visit and how often it was visited. At most `bound` pages are kept;
// a new page beyond that drops the one visited longest ago. Everything runs on the caller's
// thread: a visit is one short write to the database's log, without waiting for the disk.
// Failures are logged and lose only the visit at hand: the browser works without its history.
class AddressHistory {
 public:
  static constexpr std::size_t kBound = 10000;

  // Opens the database, making it and its table when they are missing; null (logged) when the file
  // cannot be used.
  static std::unique_ptr<AddressHistory> open(const std::string& path, std::size_t bound = kBound);
  ~AddressHistory();
  AddressHistory(const AddressHistory&) = delete;
  AddressHistory& operator=(const AddressHistory&) = delete;

  // Whether an address is a page worth offering again: web pages and files, not the program's own
  // pages, scripts or data held in the address itself; an address that carries a password is never
  // written down.
  static bool worthRemembering(const std::string& address);

  // One visit of the page at `when` (microseconds since 1970). An empty title keeps the one known.
  void remember(const std::string& address, const std::string& title, std::int64_t when);
  // The same, now.
  void remember(const std::string& address, const std::string& title);

  // The pages whose address or title hold every word typed, the most visited first and, among
  // those visited as often, the most recently visited; at most `limit` of them.
  std::vector<RememberedPage> bestMatches(const std::string& typed, std::size_t limit) const;

  std::size_t size() const { return count_; }

 private:
  AddressHistory(sqlite3* db, std::size_t bound);
  bool prepare();
  bool run(const char* what, sqlite3_stmt* statement);

  sqlite3* db_;
  std::size_t bound_;
  std::size_t count_ = 0;
  struct Statements;
  std::unique_ptr<Statements> statements_;
};

}  // namespace velmora::profile
