// How a run opens its profile: private runs touch nothing, an unwritable folder runs without saved
// data and says so, a profile another program has asks the user, damaged databases are moved aside
// and said once. Real: folders, the kernel's lock, SQLite. Faked: the message boxes (the forms
// runtime without a toolkit, answered by the test).

#include "app/ProfileStart.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/profile/DatabaseCheck.h"
#include "platform/profile/SqliteFiles.h"
#include "support/ScratchFolder.h"
#include "support/Harness.h"

namespace velmora::app {
namespace {

namespace fs = std::filesystem;

class ProfileStartTest : public ::testing::Test {
 protected:
  testing::Harness h;
  testing::ScratchFolder scratch;
  profile::Folders folders{(scratch / "data/velmora").string(), (scratch / "cache/velmora").string()};
  std::vector<std::string> questions;
  int answer = 1;

  void SetUp() override {
    h.app.setChoiceHandler([this](const std::string& text, const std::vector<std::string>& answers, int d) {
      questions.push_back(text);
      EXPECT_EQ(answers, ProfileStart::profileInUseAnswers());
      EXPECT_EQ(d, 1);  // ending is the default
      return answer;
    });
  }
  ProfileStart open(bool privateRun = false) { return ProfileStart::open(h.app, folders, privateRun, "2026-12-14"); }
};

TEST_F(ProfileStartTest, APrivateRunMakesNoFolderAndTakesNoLock) {
  const ProfileStart start = open(true);
  EXPECT_TRUE(start.ephemeral);
  EXPECT_FALSE(start.end);
  EXPECT_FALSE(start.lock);
  EXPECT_TRUE(start.notices.empty());
  EXPECT_FALSE(fs::exists(scratch / "data"));
}

// The remembered addresses are one of the profile's databases, but their worker checks them off the
// loop: the start leaves the file alone. Damaged, they are said in words of their own, which speak
// of no lost logins.
TEST_F(ProfileStartTest, TheHistoryIsLeftToItsWorkerAndItsRepairIsSaidInItsOwnWords) {
  scratch.file("data/velmora/history.sqlite", "no database either, only text that fills the header");
  const ProfileStart start = open();
  EXPECT_TRUE(start.notices.empty());
  EXPECT_TRUE(fs::exists(folders.data + "/history.sqlite"));
  const std::string history = ProfileStart::repairedNotice("history.sqlite", "/kept/history-damaged.sqlite");
  const std::string cookies = ProfileStart::repairedNotice("cookies.sqlite", "/kept/cookies-damaged.sqlite");
  EXPECT_NE(cookies.find("Anmeldungen"), std::string::npos);
  EXPECT_EQ(history.find("Anmeldungen"), std::string::npos);
  EXPECT_NE(history.find("besuchten Seiten"), std::string::npos);
  EXPECT_NE(history.find("/kept/history-damaged.sqlite"), std::string::npos);
}

TEST_F(ProfileStartTest, TheProfileIsLockedForTheRunAndADamagedCookieDatabaseIsReplacedAndSaidOnce) {
  scratch.file("data/velmora/cookies.sqlite", "no database at all, only text that fills the header");
  const ProfileStart start = open();
  EXPECT_FALSE(start.ephemeral);
  ASSERT_TRUE(start.lock);
  EXPECT_EQ(start.lock->state(), profile::ProfileLock::State::Held);
  const std::string kept = folders.data + "/cookies-damaged-2026-12-14.sqlite";
  EXPECT_EQ(start.notices, std::vector<std::string>{ProfileStart::repairedNotice("cookies.sqlite", kept)});
  EXPECT_TRUE(fs::exists(kept));
  EXPECT_FALSE(fs::exists(folders.data + "/cookies.sqlite"));
  EXPECT_TRUE(fs::is_directory(folders.cache));

  // The second program: the profile is taken, and the user's answer decides.
  for (const int given : {0, 1}) {
    answer = given;
    questions.clear();
    const ProfileStart second = open();
    EXPECT_EQ(questions, std::vector<std::string>{ProfileStart::profileInUseQuestion(folders.data)});
    EXPECT_EQ(second.ephemeral, given == 0);
    EXPECT_EQ(second.end, given == 1);
    EXPECT_FALSE(second.lock);
    EXPECT_TRUE(second.notices.empty());
  }
}

// The lock is tried before the program claims the profile's name on the bus, with no display yet:
// that step asks nothing, and only a run that has the profile counts as keeping it.
TEST_F(ProfileStartTest, TakingTheLockAsksNothingAndOnlyTheRunThatHoldsItKeepsTheProfile) {
  const ProfileStart holder = ProfileStart::lockProfile(folders, false);
  EXPECT_TRUE(holder.keepsProfile());
  ProfileStart second = ProfileStart::lockProfile(folders, false);
  EXPECT_TRUE(second.inUse);
  EXPECT_FALSE(second.keepsProfile());
  EXPECT_FALSE(ProfileStart::lockProfile(folders, true).keepsProfile());
  EXPECT_TRUE(questions.empty());

  second.finish(h.app, folders, "2026-12-14");
  EXPECT_EQ(questions, std::vector<std::string>{ProfileStart::profileInUseQuestion(folders.data)});
  EXPECT_TRUE(second.end);
}

TEST_F(ProfileStartTest, ASoundDatabaseStaysAndNothingIsSaid) {
  scratch.folder("data/velmora");
  testing::writeSoundDatabase(folders.data + "/cookies.sqlite");
  const ProfileStart start = open();
  EXPECT_TRUE(start.notices.empty());
  EXPECT_EQ(profile::checkDatabase(folders.data + "/cookies.sqlite").verdict, profile::DatabaseCheck::Verdict::Sound);
}

TEST_F(ProfileStartTest, AFolderThatCannotBeWrittenRunsWithoutSavedDataAndSaysWhichOnce) {
  struct Case {
    const char* blocked;  // a file takes this folder's place
    bool data, cache;     // which folders the notice names
  };
  for (const Case c : {Case{"data/velmora", true, false}, Case{"cache/velmora", false, true}, Case{"", true, true}}) {
    testing::ScratchFolder own;
    folders = {(own / "data/velmora").string(), (own / "cache/velmora").string()};
    for (const char* folder : {"data/velmora", "cache/velmora"})
      if (!*c.blocked || std::string(c.blocked) == folder) own.file(folder, "a file");
    const ProfileStart start = open();
    EXPECT_TRUE(start.ephemeral) << c.blocked;
    EXPECT_FALSE(start.end);
    EXPECT_FALSE(start.lock);
    EXPECT_FALSE(start.keepsProfile());
    ASSERT_EQ(start.notices.size(), 1u) << c.blocked;
    EXPECT_EQ(start.notices[0].find(folders.data) != std::string::npos, c.data) << start.notices[0];
    EXPECT_EQ(start.notices[0].find(folders.cache) != std::string::npos, c.cache) << start.notices[0];
    EXPECT_TRUE(questions.empty());
  }
}

}  // namespace
}  // namespace velmora::app
