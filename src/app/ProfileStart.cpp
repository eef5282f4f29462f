/*
 * Prepares the profile in two steps. lockProfile settles, without asking the user, whether the run
 * is ephemeral: it makes the data and cache folders and then takes the profile lock. finish then
 * asks what to do when another run holds the profile, or moves a damaged cookie database aside,
 * and collects notices for the user. open calls the two in that order. finish depends on inUse and
 * ephemeral being as lockProfile left them.
 */
#include "app/ProfileStart.h"

#include <chrono>

#include "platform/log/Log.h"
#include "platform/profile/AddressHistory.h"
#include "platform/profile/DatabaseCheck.h"

namespace velmora::app {

namespace {

// These are indexes into profileInUseAnswers, so the order of those two strings must match them.
constexpr int kRunPrivately = 0;
constexpr int kEnd = 1;

}  // namespace

const std::vector<std::string>& ProfileStart::profileInUseAnswers() {
  static const std::vector<std::string> answers{"Ohne gespeicherte Daten starten", "Beenden"};
  return answers;
}

std::string ProfileStart::unwritableNotice(const std::vector<std::string>& foldersAndReasons) {
  std::string text = "Velmora kann hier nicht speichern:\n";
  for (const std::string& line : foldersAndReasons) text += "\n" + line;
  return text +
         "\n\nDiese Sitzung läuft ohne gespeicherte Daten (wie mit --private): Cookies und Daten der Seiten "
         "gelten bis zum Ende des Programms.";
}

std::string ProfileStart::profileInUseQuestion(const std::string& dataFolder) {
  return "Velmora läuft bereits mit diesen Daten:\n" + dataFolder +
         "\n\nOhne gespeicherte Daten starten (wie mit --private) oder beenden?";
}

std::string ProfileStart::repairedNotice(const std::string& name, const std::string& movedTo) {
  std::string what = "Die Datenbank " + name + " war beschädigt und wurde durch eine neue ersetzt.";
  // The two known databases get a sentence about what their loss means. Any other name keeps the
  // general sentence built above.
  if (name == profile::kCookieDatabase)
    what = "Die Cookie-Datenbank war beschädigt und wurde durch eine neue ersetzt. Gespeicherte Anmeldungen sind verloren.";
  else if (name == profile::kHistoryDatabase)
    what = "Die Liste der besuchten Seiten war beschädigt und wurde durch eine neue ersetzt. Die Adressleiste "
           "schlägt die bisher besuchten Seiten nicht mehr vor.";
  return what + "\n\nDie alte Datei ist aufbewahrt unter:\n" + movedTo;
}

ProfileStart ProfileStart::lockProfile(const profile::Folders& folders, bool privateRun) {
  ProfileStart start;
  if (privateRun) {
    start.ephemeral = true;
    return start;
  }
  std::vector<std::string> unwritable;
  // Both folders are tried and every failure is collected, so the notice lists all of them, not
  // only the first.
  for (const std::string& folder : {folders.data, folders.cache}) {
    const std::string reason = profile::makeWritableFolder(folder);
    if (reason.empty()) continue;
    log::message("cannot write into " + folder + ": " + reason);
    unwritable.push_back(folder + " (" + reason + ")");
  }
  if (!unwritable.empty()) {
    // Nothing of this run reaches the disk, so there is nothing to guard and nothing to repair.
    start.ephemeral = true;
    start.notices.push_back(unwritableNotice(unwritable));
    return start;
  }

  // The lock is taken only when both folders are writable, so a private or unwritable run holds
  // none.
  start.lock = std::make_unique<profile::ProfileLock>(folders.data);
  switch (start.lock->state()) {
    case profile::ProfileLock::State::Held:
      break;
    case profile::ProfileLock::State::Unusable:
      // A folder that takes files but no locks (some network file systems): the program runs, as
      // it would without the guard.
      log::message("the profile cannot be locked: " + start.lock->reason());
      break;
    case profile::ProfileLock::State::Taken:
      // Another run holds the profile: the lock object is dropped, and finish asks the user what
      // to do.
      start.lock.reset();
      start.inUse = true;
      break;
  }
  return start;
}

void ProfileStart::finish(forms::Application& app, const profile::Folders& folders, const std::string& date) {
  if (inUse) {
    // Ending is the default choice. Only picking the first answer keeps the run going, and then it
    // runs without saved data.
    if (app.Choose(profileInUseQuestion(folders.data), profileInUseAnswers(), kEnd) == kRunPrivately)
      ephemeral = true;
    else
      end = true;
    return;
  }
  // A private or unwritable run touches no database, so nothing is checked.
  if (ephemeral) return;

  // Only the engine's database is checked here, before the engine opens it; the history's worker
  // checks its own file off the loop.
  const auto checkStart = std::chrono::steady_clock::now();
  const std::vector<profile::MovedDatabase> movedAside =
      profile::moveDamagedDatabasesAside(folders.data, {profile::kCookieDatabase}, date);
  log::debug("the check of the databases took " +
             std::to_string(std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                                                   checkStart)
                                .count()) +
             " us");
  for (const profile::MovedDatabase& moved : movedAside) {
    // The name is the part after the last slash. With no slash, rfind gives npos, and npos + 1
    // wraps to 0, which keeps the whole path.
    const std::string name = moved.path.substr(moved.path.rfind('/') + 1);
    notices.push_back(repairedNotice(name, moved.movedTo));
  }
}

ProfileStart ProfileStart::open(forms::Application& app, const profile::Folders& folders, bool privateRun,
                                const std::string& date) {
  ProfileStart start = lockProfile(folders, privateRun);
  start.finish(app, folders, date);
  return start;
}

}  // namespace velmora::app
