/*
 * Finds where a profile's data and cache folders are and checks that a folder can be made and
 * written. folders follows GLib's XDG directories; accountDataFolder goes by the password
 * database's home instead.
 */
#include "platform/profile/Folders.h"

#include <glib.h>
#include <glib/gstdio.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

namespace velmora::profile {

namespace {

constexpr const char* kProgramFolder = "velmora";

std::string join(const std::string& base, const char* name) {
  gchar* path = g_build_filename(base.c_str(), name, nullptr);
  std::string joined = path;
  g_free(path);
  return joined;
}

}  // namespace

Folders folders() {
  return Folders{.data = join(g_get_user_data_dir(), kProgramFolder),
                 .cache = join(g_get_user_cache_dir(), kProgramFolder)};
}

std::string accountDataFolder() {
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  // 16 KiB is the buffer for the entry's strings; any failure, a missing entry or a missing home
  // gives an empty text.
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_dir) return {};
  return join(join(join(found->pw_dir, ".local"), "share"), kProgramFolder);
}

std::string makeWritableFolder(const std::string& folder) {
  if (g_mkdir_with_parents(folder.c_str(), 0700) != 0) return g_strerror(errno);
  if (!g_file_test(folder.c_str(), G_FILE_TEST_IS_DIR)) return "it is not a folder";
  // Only writing tells: a folder's mode says nothing about a read-only mount, and nothing at all
  // to the superuser.
  gchar* probe = g_build_filename(folder.c_str(), ".write-test-XXXXXX", nullptr);
  const int fd = g_mkstemp(probe);
  // Saved before close() and g_unlink(), which may change errno.
  const int error = errno;
  if (fd >= 0) {
    close(fd);
    g_unlink(probe);
  }
  g_free(probe);
  return fd >= 0 ? std::string() : std::string(g_strerror(error));
}

}  // namespace velmora::profile
