#include "app/ApplicationId.h"

#include <glib.h>

namespace velmora::app {

namespace {

// The path as the folder is meant: "/a//b/" and "/a/b" are one profile.
std::string canonical(const std::string& folder) {
  gchar* path = g_canonicalize_filename(folder.c_str(), "/");
  std::string result = path;
  g_free(path);
  return result;
}

}  // namespace

std::string applicationIdFor(const std::string& dataFolder, const std::string& accountDataFolder) {
  const std::string folder = canonical(dataFolder);
  if (!accountDataFolder.empty() && folder == canonical(accountDataFolder)) return kApplicationId;
  gchar* digest = g_compute_checksum_for_string(G_CHECKSUM_SHA256, folder.c_str(), -1);
  // An element of a bus name must not begin with a digit; 32 hex digits are 128 bits of the digest.
  std::string id = std::string(kApplicationId) + ".Profile_" + std::string(digest).substr(0, 32);
  g_free(digest);
  return id;
}

}  // namespace velmora::app
