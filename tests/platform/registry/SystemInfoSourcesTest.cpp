// The two HKEY_LOCAL_MACHINE keys that name the system information tool on this machine, over
// folders that each case makes and a search path that names them. Nothing is faked.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/registry/LiveStore.h"
#include "platform/registry/Registry.h"
#include "platform/registry/SystemInfoFolder.h"
#include "platform/registry/SystemInfoProgram.h"
#include "support/ScratchFolder.h"

namespace velmora::registry {
namespace {

namespace fs = std::filesystem;

constexpr const char* kProgramKey = "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO";
constexpr const char* kFolderKey = "SOFTWARE\\Microsoft\\Shared Tools Location";

TEST(SystemInfoProgram, NamesTheFirstInstalledProgramOfTheListWhereverItIsOnThePath) {
  struct Row {
    const char* what;
    std::function<void(const testing::ScratchFolder&)> install;
    const char* found;  // below the scratch folder, or nullptr
  };
  const Row rows[] = {
      {"none installed", [](auto&) {}, nullptr},
      {"only the last of the list", [](auto& s) { s.file("b/kinfocenter", "", 0755); }, "b/kinfocenter"},
      {"the list's order wins over the path's",
       [](auto& s) {
         s.file("a/hardinfo", "", 0755);
         s.file("b/hardinfo2", "", 0755);
       },
       "b/hardinfo2"},
      {"the same program twice: the first folder on the path",
       [](auto& s) {
         s.file("b/hardinfo", "", 0755);
         s.file("a/hardinfo", "", 0755);
       },
       "a/hardinfo"},
      {"a file that may not be run is not installed",
       [](auto& s) {
         s.file("a/hardinfo2", "", 0644);
         s.file("b/hardinfo", "", 0755);
       },
       "b/hardinfo"},
      {"a folder of the name is not installed",
       [](auto& s) {
         s.folder("a/hardinfo2");
         s.file("b/kinfocenter", "", 0755);
       },
       "b/kinfocenter"},
      {"a folder not on the path does not count", [](auto& s) { s.file("elsewhere/hardinfo2", "", 0755); }, nullptr},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    testing::ScratchFolder scratch;
    row.install(scratch);
    const std::string path = ":" + (scratch / "a").string() + "::" + (scratch / "b").string() + ":";
    SystemInfoProgram source({"hardinfo2", "hardinfo", "kinfocenter"}, [path] { return path; });
    EXPECT_EQ(source.access(), KEY_READ);
    const auto value = source.value("path");
    if (row.found == nullptr) {
      EXPECT_EQ(value, std::nullopt);
    } else {
      EXPECT_EQ(value, Value::text((scratch / row.found).string()));
    }
    EXPECT_EQ(source.value("msinfo"), std::nullopt);
  }
}

TEST(SystemInfoFolder, NamesTheFirstOfItsFoldersThatExists) {
  testing::ScratchFolder scratch;
  scratch.file("file-not-folder");
  SystemInfoFolder source({(scratch / "missing").string(), (scratch / "file-not-folder").string(),
                           (scratch / "tools").string(), (scratch / "later").string()});
  EXPECT_EQ(source.value("msinfo"), std::nullopt);
  scratch.folder("later");
  EXPECT_EQ(source.value("msinfo"), Value::text((scratch / "later").string()));
  scratch.folder("tools");
  EXPECT_EQ(source.value("msinfo"), Value::text((scratch / "tools").string()));
  EXPECT_EQ(source.value("path"), std::nullopt);
}

TEST(SystemInfoSources, TheLiveStoreHasBothKeysForReadingOnlyAndLooksAgainAtEachQuery) {
  testing::ScratchFolder scratch;
  auto store = std::make_shared<LiveStore>();
  const std::string path = (scratch / "bin").string();
  store->addSource(HKEY_LOCAL_MACHINE, kProgramKey,
                   std::make_shared<SystemInfoProgram>(std::vector<std::string>{"hardinfo"}, [path] { return path; }));
  Registry reg(store);
  HKEY key = 0;
  EXPECT_EQ(reg.RegOpenKeyExA(HKEY_LOCAL_MACHINE, kProgramKey, 0, KEY_ALL_ACCESS, &key), ERROR_ACCESS_DENIED);
  ASSERT_EQ(reg.RegOpenKeyExA(HKEY_LOCAL_MACHINE, kProgramKey, 0, KEY_READ, &key), ERROR_SUCCESS);
  BYTE buffer[1024];
  DWORD size = sizeof buffer, type = 0;
  EXPECT_EQ(reg.RegQueryValueExA(key, "PATH", nullptr, &type, buffer, &size), ERROR_FILE_NOT_FOUND);
  const auto program = scratch.file("bin/hardinfo", "", 0755).string();
  size = sizeof buffer;
  ASSERT_EQ(reg.RegQueryValueExA(key, "PATH", nullptr, &type, buffer, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_SZ);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), size), program + '\0');
  EXPECT_EQ(reg.RegCloseKey(key), ERROR_SUCCESS);

  // The store the program uses carries both keys.
  Registry live(LiveStore::standard());
  for (const char* k : {kProgramKey, kFolderKey}) {
    SCOPED_TRACE(k);
    EXPECT_EQ(live.RegOpenKeyExA(HKEY_LOCAL_MACHINE, k, 0, KEY_READ, &key), ERROR_SUCCESS);
    EXPECT_EQ(live.RegCloseKey(key), ERROR_SUCCESS);
  }
}

}  // namespace
}  // namespace velmora::registry
