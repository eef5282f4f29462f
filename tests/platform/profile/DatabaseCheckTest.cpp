// The check of the profile's databases before the engine opens them, and the move of a damaged one
// out of its way. Real: SQLite and files in a scratch folder.

#include "platform/profile/DatabaseCheck.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/profile/SqliteFiles.h"
#include "support/ScratchFolder.h"

namespace velmora::profile {
namespace {

using Verdict = DatabaseCheck::Verdict;
namespace fs = std::filesystem;

struct Case {
  const char* name;
  std::function<void(const fs::path&)> make;
  Verdict expected;
};

std::string randomBytes(std::size_t n) {
  std::string s(n, '\0');
  unsigned x = 12345;
  for (auto& c : s) c = static_cast<char>((x = x * 1103515245 + 12345) >> 16);
  return s;
}

TEST(DatabaseCheckTest, ReadsEachKindOfFileRight) {
  const Case cases[] = {
      {"missing", [](const fs::path&) {}, Verdict::Missing},
      {"empty", [](const fs::path& p) { std::ofstream{p}; }, Verdict::Sound},
      {"sound", [](const fs::path& p) { testing::writeSoundDatabase(p); }, Verdict::Sound},
      {"random bytes", [](const fs::path& p) { std::ofstream(p, std::ios::binary) << randomBytes(8192); },
       Verdict::Damaged},
      {"shorter than a header", [](const fs::path& p) { std::ofstream(p, std::ios::binary) << "SQLite"; },
       Verdict::Damaged},
      {"damaged pages",
       [](const fs::path& p) {
         testing::writeSoundDatabase(p);
         testing::damagePages(p);
       },
       Verdict::Damaged},
      {"header only, body cut off",
       [](const fs::path& p) {
         testing::writeSoundDatabase(p);
         fs::resize_file(p, 4096 + 100);
       },
       Verdict::Damaged},
  };
  for (const Case& c : cases) {
    testing::ScratchFolder scratch;
    const fs::path path = scratch / "cookies.sqlite";
    c.make(path);
    const DatabaseCheck check = checkDatabase(path);
    EXPECT_EQ(check.verdict, c.expected) << c.name << ": " << check.detail;
  }
}

TEST(DatabaseCheckTest, AFileThatCannotBeReadIsLeftUnchecked) {
  testing::ScratchFolder scratch;
  const fs::path path = scratch / "cookies.sqlite";
  fs::create_directory(path);  // read() fails on a folder, whoever runs the test
  EXPECT_EQ(checkDatabase(path).verdict, Verdict::Unchecked);
  EXPECT_TRUE(moveDamagedDatabasesAside(scratch.path(), {"cookies.sqlite"}, "2026-12-14").empty());
  EXPECT_TRUE(fs::is_directory(path));
}

TEST(DatabaseCheckTest, ADamagedDatabaseIsMovedAsideWithItsJournalUnderAFreeNameWithTheDate) {
  testing::ScratchFolder scratch;
  const fs::path folder = scratch.path();
  // An earlier repair of the same day is kept, never replaced.
  scratch.file("cookies-damaged-2026-12-14.sqlite", "earlier");
  scratch.file("cookies.sqlite", randomBytes(4096));
  scratch.file("cookies.sqlite-journal", "journal");
  testing::writeSoundDatabase(folder / "other.sqlite");

  const auto moved = moveDamagedDatabasesAside(folder, {"cookies.sqlite", "other.sqlite", "absent.sqlite"},
                                               "2026-12-14");
  ASSERT_EQ(moved.size(), 1u);
  EXPECT_EQ(moved[0].path, (folder / "cookies.sqlite").string());
  EXPECT_EQ(moved[0].movedTo, (folder / "cookies-damaged-2026-12-14-2.sqlite").string());
  EXPECT_EQ(moved[0].detail, "file is not a database");
  EXPECT_FALSE(fs::exists(folder / "cookies.sqlite"));
  EXPECT_FALSE(fs::exists(folder / "cookies.sqlite-journal"));
  EXPECT_EQ(fs::file_size(moved[0].movedTo), 4096u);
  EXPECT_TRUE(fs::exists(moved[0].movedTo + "-journal"));
  std::ifstream earlier(folder / "cookies-damaged-2026-12-14.sqlite");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(earlier), {}), "earlier");
  EXPECT_TRUE(fs::exists(folder / "other.sqlite"));
}

TEST(DatabaseCheckTest, TodayIsADate) {
  const std::string date = today();
  ASSERT_EQ(date.size(), 10u);
  EXPECT_EQ(date[4], '-');
  EXPECT_EQ(date[7], '-');
}

}  // namespace
}  // namespace velmora::profile
