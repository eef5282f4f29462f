// The lock that keeps a second program off a profile, and the folders' writability check. Real:
// the kernel's file locks and files in a scratch folder; the second program is a child process.

#include "platform/profile/ProfileLock.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "platform/profile/Folders.h"
#include "support/ScratchFolder.h"

namespace velmora::profile {
namespace {

using State = ProfileLock::State;

// The state a second process finds the lock in.
State stateInAnotherProcess(const std::string& folder) {
  const pid_t child = fork();
  if (child == 0) _exit(static_cast<int>(ProfileLock(folder).state()));
  int status = 0;
  waitpid(child, &status, 0);
  return static_cast<State>(WEXITSTATUS(status));
}

TEST(ProfileLockTest, OneHolderAtATimeAndTheLockGoesWithItsHolder) {
  testing::ScratchFolder scratch;
  const std::string folder = scratch.path();
  {
    ProfileLock first(folder);
    EXPECT_EQ(first.state(), State::Held);
    EXPECT_EQ(ProfileLock(folder).state(), State::Taken);
    EXPECT_EQ(stateInAnotherProcess(folder), State::Taken);
  }
  EXPECT_EQ(stateInAnotherProcess(folder), State::Held);

  // A holder that dies without a word leaves no lock behind.
  const pid_t child = fork();
  if (child == 0) {
    ProfileLock held(folder);
    _exit(held.state() == State::Held ? 0 : 1);  // no destructor runs
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(ProfileLock(folder).state(), State::Held);
}

TEST(ProfileLockTest, AFolderThatTakesNoFileGivesAnUnusableLockWithItsReason) {
  testing::ScratchFolder scratch;
  ProfileLock lock((scratch / "absent").string());
  EXPECT_EQ(lock.state(), State::Unusable);
  EXPECT_NE(lock.reason().find("absent/lock"), std::string::npos) << lock.reason();
}

TEST(FoldersTest, AWritableFolderIsMadeAndOneThatIsNotSaysWhy) {
  testing::ScratchFolder scratch;
  const auto made = scratch / "a" / "b" / "velmora";
  EXPECT_EQ(makeWritableFolder(made), "");
  EXPECT_TRUE(std::filesystem::is_directory(made));
  EXPECT_TRUE(std::filesystem::is_empty(made));  // the probe is gone

  // A file in the folder's place stops even the superuser.
  scratch.file("taken/velmora", "a file");
  EXPECT_NE(makeWritableFolder(scratch / "taken" / "velmora"), "");
}

}  // namespace
}  // namespace velmora::profile
