/*
 * Keeps the visited pages in one SQLite table and answers address-box searches from it. prepare
 * sets up the write-ahead log, the schema, the typed_words_match function and every statement,
 * then trims the file to the bound. remember runs an update, else an insert and a trim of the
 * oldest rows, in one transaction, and takes the new count into count_ only after the commit.
 * bestMatches points the shared Statements at the parsed words for one query, so that the SQL
 * function can read them.
 */
#include "platform/profile/AddressHistory.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <string_view>

#include "platform/log/Log.h"
#include "platform/profile/AddressMatch.h"

namespace velmora::profile {

namespace {

// Longer addresses are not pages anyone types again; they are left out rather than cut short.
constexpr std::size_t kMaxAddressBytes = 8192;
// A second program on the same folder (where the folder takes no locks) holds the file only for
// the moment of a write.
constexpr int kBusyWaitMs = 100;

// The primary key keeps each address once and lets the update find it; the index on last_visit
// serves the ordering that drops the oldest pages.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS pages ("
    " address TEXT PRIMARY KEY NOT NULL,"
    " title TEXT NOT NULL DEFAULT '',"
    " last_visit INTEGER NOT NULL,"
    " visits INTEGER NOT NULL DEFAULT 1);"
    "CREATE INDEX IF NOT EXISTS pages_by_last_visit ON pages (last_visit);";

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && foldCase(text.substr(0, prefix.size())) == prefix;
}

// SQLite gives a null pointer for a NULL value, read here as empty; the view lasts only until the
// next step or reset, so callers copy it first.
std::string_view textColumn(sqlite3_stmt* statement, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
  return text ? std::string_view(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, column)))
              : std::string_view();
}

std::string_view textValue(sqlite3_value* value) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
  return text ? std::string_view(text, static_cast<std::size_t>(sqlite3_value_bytes(value))) : std::string_view();
}

struct Statement {
  sqlite3_stmt* handle = nullptr;
  ~Statement() { sqlite3_finalize(handle); }
  // Ready for the next use, whatever the last one did.
  sqlite3_stmt* fresh() {
    // Resetting first and clearing the bindings after leaves no row, error state or old argument
    // from the previous run.
    sqlite3_reset(handle);
    sqlite3_clear_bindings(handle);
    return handle;
  }
};

}  // namespace

// Its address is the user data of typed_words_match, so it must stay in place as long as the
// connection can call that function.
struct AddressHistory::Statements {
  Statement begin, commit, rollback, update, insert, dropOldest, count, matches;
  // The words of the query being run, for the match function that SQLite calls per page.
  const TypedWords* typed = nullptr;
};

std::unique_ptr<AddressHistory> AddressHistory::open(const std::string& path, std::size_t bound) {
  sqlite3* db = nullptr;
  const int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                 nullptr);
  // Built before the result is checked, so that its destructor closes the handle that
  // sqlite3_open_v2 may return even when it fails.
  std::unique_ptr<AddressHistory> history(new AddressHistory(db, bound));
  if (rc != SQLITE_OK || !history->prepare()) {
    log::message("the remembered addresses cannot be kept in " + path + ": " +
                 (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)));
    return nullptr;
  }
  return history;
}

// A bound of zero is raised to one.
AddressHistory::AddressHistory(sqlite3* db, std::size_t bound)
    : db_(db), bound_(std::max<std::size_t>(bound, 1)), statements_(std::make_unique<Statements>()) {}

AddressHistory::~AddressHistory() {
  // The statements are finalized before the close, which SQLite refuses while prepared statements
  // remain.
  statements_.reset();
  sqlite3_close(db_);
}

bool AddressHistory::prepare() {
  if (!db_) return false;
  sqlite3_busy_timeout(db_, kBusyWaitMs);
  // The log keeps each visit a short append that waits for no disk; a crash of the system may lose
  // the last visits, never the file.
  if (sqlite3_exec(db_, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr, nullptr, nullptr) != SQLITE_OK ||
      sqlite3_exec(db_, kSchema, nullptr, nullptr, nullptr) != SQLITE_OK)
    return false;
  // A lambda without captures, so it converts to the plain function pointer SQLite takes; with no
  // query running, typed is null and each page gives 0.
  const auto matches = [](sqlite3_context* context, int, sqlite3_value** values) {
    const auto* self = static_cast<Statements*>(sqlite3_user_data(context));
    sqlite3_result_int(context, self->typed && self->typed->matches(textValue(values[0]), textValue(values[1])));
  };
  if (sqlite3_create_function(db_, "typed_words_match", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, statements_.get(),
                              matches, nullptr, nullptr) != SQLITE_OK)
    return false;
  Statements& s = *statements_;
  const std::pair<Statement*, const char*> sql[] = {
      {&s.begin, "BEGIN IMMEDIATE"},
      {&s.commit, "COMMIT"},
      {&s.rollback, "ROLLBACK"},
      {&s.update,
       "UPDATE pages SET title = CASE WHEN ?2 <> '' THEN ?2 ELSE title END, last_visit = ?3, visits = visits + 1 "
       "WHERE address = ?1"},
      {&s.insert, "INSERT INTO pages (address, title, last_visit, visits) VALUES (?1, ?2, ?3, 1)"},
      {&s.dropOldest,
       "DELETE FROM pages WHERE rowid IN (SELECT rowid FROM pages ORDER BY last_visit, rowid LIMIT ?1)"},
      {&s.count, "SELECT count(*) FROM pages"},
      {&s.matches,
       "SELECT address, title, last_visit, visits FROM pages WHERE typed_words_match(address, title) "
       "ORDER BY visits DESC, last_visit DESC, address LIMIT ?1"},
  };
  for (const auto& [statement, text] : sql)
    if (sqlite3_prepare_v3(db_, text, -1, SQLITE_PREPARE_PERSISTENT, &statement->handle, nullptr) != SQLITE_OK)
      return false;
  // count_ is read once here and from then on follows only this object's own inserts and
  // deletions.
  if (sqlite3_step(s.count.fresh()) != SQLITE_ROW) return false;
  count_ = static_cast<std::size_t>(sqlite3_column_int64(s.count.handle, 0));
  sqlite3_reset(s.count.handle);
  // A file kept under a larger bound, or filled by hand, comes down to this one's.
  if (count_ > bound_) {
    sqlite3_stmt* drop = s.dropOldest.fresh();
    // With a bound of 10000 and 10250 rows, 250 rows go: those with the smallest last_visit and,
    // among equal times, the smallest rowid.
    sqlite3_bind_int64(drop, 1, static_cast<sqlite3_int64>(count_ - bound_));
    if (!run("trim", drop)) return false;
    count_ -= static_cast<std::size_t>(sqlite3_changes(db_));
  }
  return true;
}

bool AddressHistory::run(const char* what, sqlite3_stmt* statement) {
  const int rc = sqlite3_step(statement);
  // Reset at once, so the statement holds nothing between uses; a statement that yields rows
  // counts as done after its first.
  sqlite3_reset(statement);
  if (rc == SQLITE_DONE || rc == SQLITE_ROW) return true;
  log::message(std::string("the remembered addresses: ") + what + " failed: " + sqlite3_errmsg(db_));
  return false;
}

bool AddressHistory::worthRemembering(const std::string& address) {
  if (address.empty() || address.size() > kMaxAddressBytes) return false;
  if (startsWithNoCase(address, "file:")) return true;
  std::size_t authority = 0;
  if (startsWithNoCase(address, "http://"))
    authority = 7;
  else if (startsWithNoCase(address, "https://"))
    authority = 8;
  else
    return false;
  // A user name may stay; a password after it is a secret and no part of the page's address.
  const std::string_view host = std::string_view(address).substr(authority, address.find_first_of("/?#", authority) - authority);
  // When no '/', '?' or '#' follows, the length above wraps to a huge value and substr takes the
  // rest of the address.
  const std::size_t at = host.rfind('@');
  return at == std::string_view::npos || host.substr(0, at).find(':') == std::string_view::npos;
}

void AddressHistory::remember(const std::string& address, const std::string& title, std::int64_t when) {
  if (!worthRemembering(address)) return;
  Statements& s = *statements_;
  // BEGIN IMMEDIATE takes the write lock at once, so no other writer comes between the update and
  // the insert.
  if (!run("begin", s.begin.fresh())) return;
  sqlite3_stmt* update = s.update.fresh();
  // SQLITE_STATIC: the caller's bytes are read in place; they live through run's step, and fresh()
  // clears the binding before the next use.
  sqlite3_bind_text(update, 1, address.data(), static_cast<int>(address.size()), SQLITE_STATIC);
  sqlite3_bind_text(update, 2, title.data(), static_cast<int>(title.size()), SQLITE_STATIC);
  sqlite3_bind_int64(update, 3, when);
  bool done = run("update", update);
  // A working count, taken into count_ only after the commit, so a rolled-back visit leaves count_
  // as it was.
  std::size_t count = count_;
  // No row changed means the address is new: with a bound of 10000 and 10000 pages, the insert
  // makes 10001 and one oldest page is dropped.
  if (done && sqlite3_changes(db_) == 0) {
    sqlite3_stmt* insert = s.insert.fresh();
    sqlite3_bind_text(insert, 1, address.data(), static_cast<int>(address.size()), SQLITE_STATIC);
    sqlite3_bind_text(insert, 2, title.data(), static_cast<int>(title.size()), SQLITE_STATIC);
    sqlite3_bind_int64(insert, 3, when);
    done = run("insert", insert);
    if (done) ++count;
    if (done && count > bound_) {
      sqlite3_stmt* drop = s.dropOldest.fresh();
      sqlite3_bind_int64(drop, 1, static_cast<sqlite3_int64>(count - bound_));
      done = run("drop the oldest", drop);
      if (done) count -= static_cast<std::size_t>(sqlite3_changes(db_));
    }
  }
  if (done && run("commit", s.commit.fresh())) {
    count_ = count;
    return;
  }
  run("rollback", s.rollback.fresh());
}

void AddressHistory::remember(const std::string& address, const std::string& title) {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  remember(address, title, std::chrono::duration_cast<std::chrono::microseconds>(now).count());
}

std::vector<RememberedPage> AddressHistory::bestMatches(const std::string& typed, std::size_t limit) const {
  std::vector<RememberedPage> found;
  const TypedWords words(typed);
  if (words.empty() || limit == 0) return found;
  Statements& s = *statements_;
  // The match function sees these words only while this query runs; they are set back to null
  // below, before the local words go out of scope.
  s.typed = &words;
  sqlite3_stmt* query = s.matches.fresh();
  sqlite3_bind_int64(query, 1, static_cast<sqlite3_int64>(limit));
  int rc = SQLITE_ROW;
  while ((rc = sqlite3_step(query)) == SQLITE_ROW)
    found.push_back(RememberedPage{.address = std::string(textColumn(query, 0)),
                                   .title = std::string(textColumn(query, 1)),
                                   .lastVisit = sqlite3_column_int64(query, 2),
                                   .visits = sqlite3_column_int64(query, 3)});
  if (rc != SQLITE_DONE) log::message(std::string("the remembered addresses: a search failed: ") + sqlite3_errmsg(db_));
  sqlite3_reset(query);
  s.typed = nullptr;
  return found;
}

}  // namespace velmora::profile
