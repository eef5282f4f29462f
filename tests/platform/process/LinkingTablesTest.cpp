// Giving back a loaded library's linking tables: the pages go, and the library works as before,
// its tables read again from the file when the linker next needs them.

#include "platform/process/LinkingTables.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace velmora::process {
namespace {

// The resident size in KiB of the mapping of a library's file that begins at offset 0, where its
// linking tables lie; -1 when there is none.
long residentKibOfFirstMapping(const std::string& libraryPrefix) {
  std::ifstream smaps("/proc/self/smaps");
  std::string line;
  bool inIt = false;
  while (std::getline(smaps, line)) {
    std::istringstream fields(line);
    std::string range, perms, offset, device, inode, path;
    if (fields >> range >> perms >> offset >> device >> inode && range.find('-') != std::string::npos) {
      fields >> path;
      const std::string name = path.substr(path.rfind('/') + 1);
      inIt = name.starts_with(libraryPrefix) && std::stoul(offset, nullptr, 16) == 0;
      continue;
    }
    long kib = 0;
    if (inIt && std::sscanf(line.c_str(), "Rss: %ld kB", &kib) == 1) return kib;
  }
  return -1;
}

TEST(LinkingTables, AReleasedLibrarysTablesAreGivenBackAndReadAgainWhenNeeded) {
  void* library = dlopen("libstdc++.so.6", RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(library, nullptr);
  // Symbols looked up before and after the release: the second lookup needs the tables again.
  void* before = dlsym(library, "_ZNSt6chrono3_V212steady_clock3nowEv");
  ASSERT_NE(before, nullptr);
  const std::size_t nothing = releaseLinkingTables({"libno-such-library.so"});
  const long residentBefore = residentKibOfFirstMapping("libstdc++.so");

  // Nothing between the release and the reading of the resident size calls a function for the
  // first time, which would bring some of the tables back.
  const std::size_t released = releaseLinkingTables({"libstdc++.so"});
  const long residentAfter = residentKibOfFirstMapping("libstdc++.so");

  EXPECT_EQ(nothing, 0u);
  EXPECT_GT(residentBefore, 4);
  EXPECT_GT(released, 0u);
  EXPECT_EQ(released % 4096, 0u);
  // Only the segment's last page may stay: it is given back only when the segment fills it.
  EXPECT_LE(residentAfter, 4) << "the tables' pages are still in the process";

  EXPECT_EQ(dlsym(library, "_ZNSt6chrono3_V212steady_clock3nowEv"), before);
  EXPECT_NE(dlsym(library, "_ZNSt6chrono3_V212system_clock3nowEv"), nullptr);
  EXPECT_GT(std::to_string(12345).size(), 0u);  // the library's code still runs
  dlclose(library);
}

}  // namespace
}  // namespace velmora::process
