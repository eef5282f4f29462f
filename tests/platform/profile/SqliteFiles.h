#pragma once

// Database files for the tests of the profile's guard: a sound one with rows, and the same with
// some of its pages overwritten.

#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace velmora::testing {

// A cookie-like table with enough rows to fill several pages.
inline void writeSoundDatabase(const std::filesystem::path& path, int rows = 400) {
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  sqlite3_exec(db, "CREATE TABLE moz_cookies (id INTEGER PRIMARY KEY, name TEXT, value TEXT, host TEXT)", nullptr,
               nullptr, nullptr);
  sqlite3_exec(db, "CREATE INDEX cookie_host ON moz_cookies (host)", nullptr, nullptr, nullptr);
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  for (int i = 0; i < rows; ++i) {
    const std::string sql = "INSERT INTO moz_cookies (name, value, host) VALUES ('n" + std::to_string(i) +
                            "', '" + std::string(60, 'v') + "', 'host" + std::to_string(i % 7) + ".test')";
    sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
  }
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(db);
}

// Overwrites the pages from the second on with a pattern that no b-tree page starts with; the
// header page stays, so the file still reads as a database.
inline void damagePages(const std::filesystem::path& path) {
  const auto size = std::filesystem::file_size(path);
  std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
  f.seekp(4096);
  for (auto i = 4096u; i < size; ++i) f.put(static_cast<char>(0xA5 ^ (i * 31)));
}

}  // namespace velmora::testing
