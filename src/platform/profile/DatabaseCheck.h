#pragma once

#include <string>
#include <vector>

namespace velmora::profile {

// What the check found in one database file.
struct DatabaseCheck {
  enum class Verdict {
    Sound,      // SQLite's quick check says "ok", or the file is empty
    Missing,    // no such file: the engine makes a new one
    Damaged,    // not a database, or SQLite finds it malformed
    Unchecked,  // it could not be read now (locked, unreadable): left as it is
  };
  Verdict verdict = Verdict::Missing;
  std::string detail;  // what SQLite said, for the log
};

// Reads the header, then runs SQLite's quick check on the file, read only. Nothing is written.
DatabaseCheck checkDatabase(const std::string& path);

// A damaged database moved out of the engine's way.
struct MovedDatabase {
  std::string path;     // where it was: the engine makes a fresh one there
  std::string movedTo;  // where it is kept for the user
  std::string detail;   // what was wrong with it
};

// Checks each of the named database files in the folder. One that is damaged is moved aside, with
// its journal files, under its name with the date ("cookies-damaged-2026-12-14.sqlite", then "-2"
// and so on: an earlier one is never replaced), so that the engine starts a fresh one in its place.
// `date` is the day as YYYY-MM-DD. Returns the ones moved; one that could not be moved stays and
// is logged.
std::vector<MovedDatabase> moveDamagedDatabasesAside(const std::string& folder, const std::vector<std::string>& names,
                                                     const std::string& date);

// Today's date on this machine, as YYYY-MM-DD.
std::string today();

}  // namespace velmora::profile
