#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/forms/Application.h"
#include "platform/profile/Folders.h"
#include "platform/profile/ProfileLock.h"

namespace velmora::app {

// How this run opens its profile, decided before the web engine sees the folders.
struct ProfileStart {
  // Keep no site data on disk: asked for (--private), chosen because another program has the
  // profile, or forced because a folder cannot be written.
  bool ephemeral = false;
  // The user chose to end rather than run without saved data.
  bool end = false;
  // Messages for the user once the main window is up, each said once.
  std::vector<std::string> notices;
  // Held for the whole run when the profile's data is kept.
  std::unique_ptr<profile::ProfileLock> lock;

  // Makes the folders, takes the profile's lock (asking the user what to do when another program
  // has it), and moves a damaged cookie database aside. `date` names the day in the names of those moved.
  static ProfileStart open(forms::Application& app, const profile::Folders& folders, bool privateRun,
                           const std::string& date);

  // The texts, for the tests.
  static std::string unwritableNotice(const std::vector<std::string>& foldersAndReasons);
  static std::string profileInUseQuestion(const std::string& dataFolder);
  static std::string repairedNotice(const std::string& name, const std::string& movedTo);
  static const std::vector<std::string>& profileInUseAnswers();
};

}  // namespace velmora::app
