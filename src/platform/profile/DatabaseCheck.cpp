/*
 * Decides whether each SQLite database file of a profile can be used and moves damaged ones aside
 * under dated names. checkDatabase looks at the file's first bytes, then asks SQLite for a
 * read-only quick check. moveDamagedDatabasesAside runs that check on each named file, picks a
 * free dated name for each damaged one and renames it and its journal files there without
 * replacing anything. today supplies the date text that the new names carry.
 */
#include "platform/profile/DatabaseCheck.h"

#include <fcntl.h>
#include <glib.h>
#include <sqlite3.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <memory>

#include "platform/log/Log.h"

namespace velmora::profile {

namespace {

// The 16 bytes at the start of every SQLite database file, ending in a NUL byte.
constexpr std::array<char, 16> kHeader{'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f', 'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};
// Files that belong to a database and go wherever it goes.
constexpr const char* kCompanions[] = {"-journal", "-wal", "-shm"};

DatabaseCheck verdict(DatabaseCheck::Verdict v, std::string detail = {}) { return {v, std::move(detail)}; }

// The header tells a file that is no database at all without asking SQLite to open it.
DatabaseCheck checkHeader(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return errno == ENOENT ? verdict(DatabaseCheck::Verdict::Missing)
                           : verdict(DatabaseCheck::Verdict::Unchecked, std::strerror(errno));
  std::array<char, kHeader.size()> header{};
  // One read of 16 bytes; a shorter file gives a short count, which counts as damage below unless
  // it is zero.
  const ssize_t got = read(fd, header.data(), header.size());
  // Saved before close(), which may change errno.
  const int error = errno;
  close(fd);
  if (got < 0) return verdict(DatabaseCheck::Verdict::Unchecked, std::strerror(error));
  // An empty file is an empty database to SQLite.
  if (got == 0) return verdict(DatabaseCheck::Verdict::Sound);
  if (got < static_cast<ssize_t>(header.size()) || header != kHeader)
    return verdict(DatabaseCheck::Verdict::Damaged, "file is not a database");
  return verdict(DatabaseCheck::Verdict::Sound);
}

bool isDamage(int code) {
  // SQLite's extended codes keep the primary code in the low byte, so a corruption code with any
  // extra detail is still found.
  const int primary = code & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

std::string siblingName(const std::string& folder, const std::string& name, const std::string& date, int n) {
  const std::size_t dot = name.rfind('.');
  // A name with no dot, or only a leading one, is all stem: "cookies.sqlite" with n 2 gives
  // "cookies-damaged-<date>-2.sqlite", and ".hidden" with n 1 gives ".hidden-damaged-<date>".
  const std::string stem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
  const std::string extension = dot == std::string::npos || dot == 0 ? "" : name.substr(dot);
  return folder + "/" + stem + "-damaged-" + date + (n > 1 ? "-" + std::to_string(n) : "") + extension;
}

bool exists(const std::string& path) {
  struct stat st {};
  // lstat, so a dangling symbolic link still counts as a taken name.
  return lstat(path.c_str(), &st) == 0;
}

// Renames without ever replacing what is already there.
bool moveNoReplace(const std::string& from, const std::string& to) {
  // With RENAME_NOREPLACE the kernel fails with EEXIST if the target appeared after the exists()
  // checks, rather than overwriting it.
  return renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0;
}

}  // namespace

DatabaseCheck checkDatabase(const std::string& path) {
  DatabaseCheck header = checkHeader(path);
  if (header.verdict != DatabaseCheck::Verdict::Sound) return header;
  sqlite3* db = nullptr;
  // Read only, so the check never creates or changes the file.
  int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
  std::unique_ptr<sqlite3, decltype(&sqlite3_close)> owned(db, sqlite3_close);
  if (rc != SQLITE_OK)
    return verdict(isDamage(rc) ? DatabaseCheck::Verdict::Damaged : DatabaseCheck::Verdict::Unchecked,
                   db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
  // Another program that writes the file now would make the check wait; it is not waited for.
  sqlite3_busy_timeout(db, 0);
  sqlite3_stmt* statement = nullptr;
  // quick_check(1) stops at the first problem and returns one row: "ok", or that problem's text.
  rc = sqlite3_prepare_v2(db, "PRAGMA quick_check(1)", -1, &statement, nullptr);
  std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> ownedStatement(statement, sqlite3_finalize);
  if (rc == SQLITE_OK) rc = sqlite3_step(statement);
  if (rc == SQLITE_ROW) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    const std::string result = text ? text : "";
    return result == "ok" ? verdict(DatabaseCheck::Verdict::Sound) : verdict(DatabaseCheck::Verdict::Damaged, result);
  }
  // Reached when preparing or stepping failed; a lock (SQLITE_BUSY) lands here as Unchecked,
  // corruption as Damaged.
  return verdict(isDamage(rc) ? DatabaseCheck::Verdict::Damaged : DatabaseCheck::Verdict::Unchecked,
                 sqlite3_errmsg(db));
}

std::vector<MovedDatabase> moveDamagedDatabasesAside(const std::string& folder, const std::vector<std::string>& names,
                                                     const std::string& date) {
  std::vector<MovedDatabase> moved;
  for (const std::string& name : names) {
    const std::string path = folder + "/" + name;
    const DatabaseCheck check = checkDatabase(path);
    if (check.verdict == DatabaseCheck::Verdict::Unchecked)
      log::message("could not check " + path + ": " + check.detail);
    if (check.verdict != DatabaseCheck::Verdict::Damaged) continue;
    // The first free name whose journal files are free as well.
    std::string target;
    // Up to 999 tries; when all are taken, target stays empty and the file is left in place.
    for (int n = 1; target.empty() && n < 1000; ++n) {
      const std::string candidate = siblingName(folder, name, date, n);
      bool free = !exists(candidate);
      // A candidate is free only when its -journal, -wal and -shm names are free as well, so moved
      // companions never land on an earlier file's.
      for (const char* c : kCompanions) free = free && !exists(candidate + c);
      if (free) target = candidate;
    }
    if (target.empty() || !moveNoReplace(path, target)) {
      log::message("could not move the damaged database " + path + " aside: " +
                   (target.empty() ? "no free name" : std::strerror(errno)));
      continue;
    }
    // Companions move only after the database itself has moved; a companion that fails is logged,
    // and the database still counts as moved.
    for (const char* c : kCompanions)
      if (exists(path + c) && !moveNoReplace(path + c, target + c))
        log::message("could not move " + path + c + " aside: " + std::strerror(errno));
    log::message("moved the damaged database " + path + " (" + check.detail + ") to " + target);
    moved.push_back(MovedDatabase{.path = path, .movedTo = target, .detail = check.detail});
  }
  return moved;
}

std::string today() {
  GDateTime* now = g_date_time_new_now_local();
  // NULL on failure, which makes the date an empty text.
  gchar* text = g_date_time_format(now, "%Y-%m-%d");
  std::string date = text ? text : "";
  g_free(text);
  g_date_time_unref(now);
  return date;
}

}  // namespace velmora::profile
