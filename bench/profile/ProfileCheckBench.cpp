// The check of the cookie database at start (its header, then SQLite's quick check, read only)
// against what the engine's cookie jar does with the same file at every start anyway: open it and
// read every cookie. Both run on the same files in the same run, from the page cache (the engine's
// read follows the check, so the file is cached by then). Prints each in microseconds and their
// ratio, for an empty jar, a typical one and a large one.
//
//   velmora_bench_profile_check [rounds]

#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "common/Median.h"
#include "platform/profile/DatabaseCheck.h"

namespace {

using Clock = std::chrono::steady_clock;

// The cookie jar's table, as the engine's network library makes it.
void writeJar(const std::string& path, int cookies) {
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  sqlite3_exec(db,
               "CREATE TABLE moz_cookies (id INTEGER PRIMARY KEY, name TEXT, value TEXT, host TEXT, path TEXT, "
               "expiry INTEGER, lastAccessed INTEGER, isSecure INTEGER, isHttpOnly INTEGER, sameSite INTEGER)",
               nullptr, nullptr, nullptr);
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  for (int i = 0; i < cookies; ++i) {
    const std::string sql = "INSERT INTO moz_cookies (name, value, host, path, expiry, lastAccessed, isSecure, "
                            "isHttpOnly, sameSite) VALUES ('session_" + std::to_string(i) + "', '" +
                            std::string(80, 'a' + i % 26) + "', 'site" + std::to_string(i % 150) +
                            ".example', '/', 1999999999, 1700000000, 1, 1, 1)";
    sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
  }
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(db);
}

// What the cookie jar does at start: every cookie read once.
long readJar(const std::string& path) {
  sqlite3* db = nullptr;
  long rows = 0;
  if (sqlite3_open(path.c_str(), &db) == SQLITE_OK) {
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT id, name, value, host, path, expiry, lastAccessed, isSecure, isHttpOnly, sameSite "
                       "FROM moz_cookies",
                       -1, &s, nullptr);
    while (sqlite3_step(s) == SQLITE_ROW) rows += sqlite3_column_bytes(s, 2) > 0;
    sqlite3_finalize(s);
  }
  sqlite3_close(db);
  return rows;
}

template <typename F>
double medianMicroseconds(int rounds, F&& f) {
  std::vector<double> times;
  for (int i = 0; i < rounds; ++i) {
    const auto t0 = Clock::now();
    f();
    times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
  }
  return velmora::bench::median(std::move(times));
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 200;
  std::string pattern = (std::filesystem::temp_directory_path() / "velmora-bench-XXXXXX").string();
  if (!mkdtemp(pattern.data())) return 1;
  const std::filesystem::path folder = pattern;
  long sink = 0;
  for (const int cookies : {0, 300, 3000}) {
    const std::string path = (folder / ("cookies-" + std::to_string(cookies) + ".sqlite")).string();
    writeJar(path, cookies);
    const double check = medianMicroseconds(rounds, [&] {
      sink += velmora::profile::checkDatabase(path).verdict == velmora::profile::DatabaseCheck::Verdict::Sound;
    });
    const double jar = medianMicroseconds(rounds, [&] { sink += readJar(path); });
    std::printf("%5d cookies (%6.0f KiB): check %7.1f us, the cookie jar's read %7.1f us, ratio %.2f\n", cookies,
                std::filesystem::file_size(path) / 1024.0, check, jar, check / jar);
  }
  std::filesystem::remove_all(folder);
  return sink < 0;
}
