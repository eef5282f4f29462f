#pragma once

#include <string>

namespace velmora::profile {

// A profile is its data folder: cookies, site storage and the program's own databases live there,
// and caches in a folder of their own.
struct Folders {
  std::string data;   // XDG_DATA_HOME/velmora
  std::string cache;  // XDG_CACHE_HOME/velmora
};

// The file name of the cookie database in the data folder.
inline constexpr const char* kCookieDatabase = "cookies.sqlite";

// The folders as GLib reads the XDG variables (once per process).
Folders folders();

// The data folder of the account's own profile, under the home that the password database names
// for this user, whatever HOME says: the one profile that the desktop means when it starts the program.
std::string accountDataFolder();

// Makes the folder with its parents (new ones private to the user, mode 0700; an existing folder
// keeps its mode, the user may have chosen another) and writes and removes a file in it. Returns
// an empty text when that worked, else why not, for the user.
std::string makeWritableFolder(const std::string& folder);

}  // namespace velmora::profile
