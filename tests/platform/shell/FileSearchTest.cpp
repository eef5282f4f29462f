// The search for a normal file in a folder, on folders that each case makes. Nothing is faked.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "platform/shell/FileSearch.h"
#include "support/ScratchFolder.h"

namespace velmora::shell {
namespace {

namespace fs = std::filesystem;

TEST(FindNormalFile, FindsOnlyANormalFileOfThatNameInThatFolder) {
  struct Row {
    const char* what;
    std::function<void(const testing::ScratchFolder&)> setUp;
    const char* folder;  // below the scratch folder
    const char* found;   // below the scratch folder, or nullptr
  };
  const Row rows[] = {
      {"the file", [](auto& s) { s.file("t/MSINFO32.EXE"); }, "t", "t/MSINFO32.EXE"},
      {"an empty file counts", [](auto& s) { s.file("t/MSINFO32.EXE", "", 0600); }, "t", "t/MSINFO32.EXE"},
      {"another letter case", [](auto& s) { s.file("t/MsInfo32.exe"); }, "t", "t/MsInfo32.exe"},
      {"the exact name wins over another case",
       [](auto& s) {
         s.file("t/msinfo32.exe");
         s.file("t/MSINFO32.EXE");
       },
       "t", "t/MSINFO32.EXE"},
      {"a folder of that name", [](auto& s) { s.folder("t/MSINFO32.EXE"); }, "t", nullptr},
      {"a folder of that name beside a file in another case",
       [](auto& s) {
         s.folder("t/MSINFO32.EXE");
         s.file("t/msinfo32.exe");
       },
       "t", "t/msinfo32.exe"},
      {"a link to a file", [](auto& s) { fs::create_symlink(s.file("real"), s.folder("t") / "MSINFO32.EXE"); }, "t",
       "t/MSINFO32.EXE"},
      {"a link to nowhere", [](auto& s) { fs::create_symlink(s / "gone", s.folder("t") / "MSINFO32.EXE"); }, "t",
       nullptr},
      {"only in a sub-folder", [](auto& s) { s.file("t/sub/MSINFO32.EXE"); }, "t", nullptr},
      {"a similar name", [](auto& s) { s.file("t/MSINFO32.EXE.bak"); }, "t", nullptr},
      {"no such folder", [](auto&) {}, "missing", nullptr},
      {"the folder is a file", [](auto& s) { s.file("t"); }, "t", nullptr},
      {"a trailing slash on the folder", [](auto& s) { s.file("t/MSINFO32.EXE"); }, "t/", "t/MSINFO32.EXE"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    testing::ScratchFolder scratch;
    row.setUp(scratch);
    const auto found = findNormalFile((scratch.path() / row.folder).string(), "MSINFO32.EXE");
    if (row.found == nullptr) {
      EXPECT_EQ(found, std::nullopt);
    } else {
      ASSERT_TRUE(found.has_value());
      EXPECT_TRUE(fs::equivalent(*found, scratch / row.found));
      EXPECT_EQ(fs::path(*found).filename(), fs::path(row.found).filename());
    }
  }
}

TEST(FindNormalFile, AnEmptyFolderOrANameWithAFolderInItFindsNothing) {
  testing::ScratchFolder scratch;
  scratch.file("t/MSINFO32.EXE");
  EXPECT_EQ(findNormalFile("", "MSINFO32.EXE"), std::nullopt);
  EXPECT_EQ(findNormalFile(scratch.path().string(), "t/MSINFO32.EXE"), std::nullopt);
  EXPECT_EQ(findNormalFile((scratch / "t").string(), ""), std::nullopt);
}

}  // namespace
}  // namespace velmora::shell
