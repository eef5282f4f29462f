// The browser's sound player with the real helper program, the sounds the build puts beside this
// test program and GStreamer's fakesink with sync=true (VELMORA_AUDIO_SINK, inherited by the
// helper), so that a sound takes its real time to play.

#include "platform/sound/helperclient/HelperSoundPlayer.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/RunLoopUntil.h"
#include "support/ScratchFolder.h"

using velmora::testing::runLoopUntil;

namespace velmora::sound {
namespace {

namespace fs = std::filesystem;

bool processGone(int pid) { return kill(pid, 0) != 0 && errno == ESRCH; }

std::string commandOf(int pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::replace(text.begin(), text.end(), '\0', ' ');
  return text;
}

int lineCount(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

class HelperSoundPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override { setenv("VELMORA_AUDIO_SINK", "fakesink sync=true", 1); }
  void TearDown() override { unsetenv("VELMORA_AUDIO_SINK"); }
  const fs::path helper_ = VELMORA_SOUND_HELPER;
};

TEST_F(HelperSoundPlayerTest, ASoundPlaysInAHelperThatIsGoneOnceTheSoundHasPlayedOut) {
  ::testing::internal::CaptureStderr();
  HelperSoundPlayer player(helper_);
  player.setAutoStart(true);
  player.setFileName("end.wav");
  const int pid = player.helperProcess();
  const bool playing = player.isPlaying();
  const std::string command = pid ? commandOf(pid) : "";
  const bool ended = runLoopUntil([&] { return !player.isPlaying(); });
  const std::string err = ::testing::internal::GetCapturedStderr();

  EXPECT_TRUE(playing);
  ASSERT_NE(pid, 0);
  EXPECT_NE(command.find("velmora-sound -- " + (fs::read_symlink("/proc/self/exe").parent_path() / "end.wav").string()),
            std::string::npos)
      << command;
  EXPECT_TRUE(ended) << "the end of the sound never arrived";
  EXPECT_TRUE(processGone(pid)) << "the helper is still there, or was not reaped";
  EXPECT_EQ(player.helperProcess(), 0);
  EXPECT_EQ(err, "");
}

TEST_F(HelperSoundPlayerTest, PlayLetsASoundGoOnAndANewFileNameEndsTheOldHelperFirst) {
  HelperSoundPlayer player(helper_);
  player.setAutoStart(true);
  player.setFileName("online1.wav");
  const int first = player.helperProcess();
  player.Play();
  EXPECT_EQ(player.helperProcess(), first) << "Play restarted a sound that was playing";

  player.setFileName("end.wav");
  const int second = player.helperProcess();
  EXPECT_NE(second, 0);
  EXPECT_NE(second, first);
  EXPECT_TRUE(processGone(first)) << "the first sound's helper plays on";
  EXPECT_TRUE(runLoopUntil([&] { return !player.isPlaying(); }));

  // After its end, Play starts the sound again in a new helper.
  player.Play();
  EXPECT_TRUE(player.isPlaying());
  EXPECT_TRUE(runLoopUntil([&] { return !player.isPlaying(); }));
}

TEST_F(HelperSoundPlayerTest, APlayerThatGoesEndsTheSoundItPlays) {
  int pid = 0;
  {
    HelperSoundPlayer player(helper_);
    player.setAutoStart(true);
    player.setFileName("online1.wav");
    pid = player.helperProcess();
    ASSERT_NE(pid, 0);
  }
  EXPECT_TRUE(processGone(pid));
}

// Whatever goes wrong, the player ends up not playing and says so in one line at most, even when
// the program asks it to play again.
TEST_F(HelperSoundPlayerTest, WhatCannotPlayIsSaidOnceAndNothingIsLeftPlaying) {
  const testing::ScratchFolder scratch;
  const fs::path folder = scratch.path();
  scratch.file("not-a-sound.wav", "this is text, not a sound");
  struct Case {
    const char* what;
    fs::path helper;
    std::string name;
    std::string said;
  };
  const Case cases[] = {
      {"a missing file", helper_, "no-such-sound.wav", "sound file not found: no-such-sound.wav"},
      {"a file that is not a sound", helper_, (folder / "not-a-sound.wav").string(), "cannot play"},
      {"a missing helper", folder / "no-such-helper", "end.wav", "no sound: cannot start"},
  };
  for (const Case& c : cases) {
    ::testing::internal::CaptureStderr();
    HelperSoundPlayer player(c.helper);
    player.setAutoStart(true);
    player.setFileName(c.name);
    const bool settled = runLoopUntil([&] { return !player.isPlaying(); });
    player.Play();
    const bool settledAgain = runLoopUntil([&] { return !player.isPlaying(); });
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(settled && settledAgain) << c.what;
    EXPECT_NE(err.find(c.said), std::string::npos) << c.what << ": " << err;
    EXPECT_EQ(lineCount(err), 1) << c.what << ": " << err;
  }
}

}  // namespace
}  // namespace velmora::sound
