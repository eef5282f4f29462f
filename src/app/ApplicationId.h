#pragma once

#include <string>

namespace velmora::app {

// The program's name on the session bus for a profile. The account's own profile has the desktop
// entry's id; any other data folder (another profile, a test's own folders) gets a name of its own
// derived from it, the id followed by an element made from a digest of the folder's path, so that
// two profiles never hand addresses to each other.
std::string applicationIdFor(const std::string& dataFolder, const std::string& accountDataFolder);

// The desktop entry's id, the account's own profile's name on the bus.
inline constexpr const char* kApplicationId = VELMORA_APP_ID;

}  // namespace velmora::app
