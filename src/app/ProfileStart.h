#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/forms/Application.h"
#include "platform/profile/Folders.h"
#include "platform/profile/ProfileLock.h"

namespace velmora::app {

// How this run opens its profile, decided before the web engine sees the folders. It comes in two
// steps: the lock is tried before the program claims the profile's name on the session bus, so that
// the name only ever belongs to a browser that has the profile; what needs the user comes later,
// once there is a display.
struct ProfileStart {
  // Keep no site data on disk: asked for (--private), chosen because another program has the
  // profile, or forced because a folder cannot be written.
  bool ephemeral = false;
  // Another program holds the profile's lock: the user decides how this run goes on.
  bool inUse = false;
  // The user chose to end rather than run without saved data.
  bool end = false;
  // Messages for the user once the main window is up, each said once.
  std::vector<std::string> notices;
  // Held for the whole run when the profile's data is kept.
  std::unique_ptr<profile::ProfileLock> lock;

  // Makes the folders and takes the profile's lock; needs no display and asks nothing.
  static ProfileStart lockProfile(const profile::Folders& folders, bool privateRun);
  // Whether this run has the profile, and so is the browser that later starts of it reach.
  bool keepsProfile() const { return !ephemeral && !inUse; }
  // Asks the user what to do when another program has the profile, then moves a damaged cookie database
  // aside (the history checks its own file on its worker). `date` names the day in the names of those moved.
  void finish(forms::Application& app, const profile::Folders& folders, const std::string& date);

  // Both steps at once.
  static ProfileStart open(forms::Application& app, const profile::Folders& folders, bool privateRun,
                           const std::string& date);

  // The texts, for the tests.
  static std::string unwritableNotice(const std::vector<std::string>& foldersAndReasons);
  static std::string profileInUseQuestion(const std::string& dataFolder);
  static std::string repairedNotice(const std::string& name, const std::string& movedTo);
  static const std::vector<std::string>& profileInUseAnswers();
};

}  // namespace velmora::app
