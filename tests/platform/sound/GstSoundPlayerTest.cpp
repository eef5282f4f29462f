// The GStreamer sound player. Real: GStreamer's playbin and wavparse, the GLib main loop, the WAV
// files the build puts beside this test program, and the machine's audio sink in the last test.
// Elsewhere the audio sink is GStreamer's fakesink with sync=true, chosen through
// VELMORA_AUDIO_SINK, so a sound takes its real time to play on a machine without a sound card;
// a machine without sound is played with an ALSA sink on a device that does not exist and with a
// PulseAudio sink whose server does not exist.

#include <gtest/gtest.h>
#include <glib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/sound/helperprogram/GstSoundPlayer.h"
#include "support/RunLoopUntil.h"
#include "support/ScratchFolder.h"

using velmora::testing::runLoopUntil;

namespace velmora::sound {
namespace {

namespace fs = std::filesystem;

fs::path programFolder() { return fs::read_symlink("/proc/self/exe").parent_path(); }

// Samples the player's position every few milliseconds while it exists.
class PositionSampler {
 public:
  explicit PositionSampler(const GstSoundPlayer& player) : player_(player) {
    source_ = g_timeout_add(5, &PositionSampler::tick, this);
  }
  ~PositionSampler() { g_source_remove(source_); }
  std::int64_t latest() const { return samples_.empty() ? -1 : samples_.back(); }
  void clear() { samples_.clear(); }
  std::int64_t smallest() const {
    return samples_.empty() ? -1 : *std::min_element(samples_.begin(), samples_.end());
  }

 private:
  static gboolean tick(gpointer self) {
    auto* s = static_cast<PositionSampler*>(self);
    if (s->player_.isPlaying()) {
      const std::int64_t p = s->player_.positionMs();
      if (p >= 0) s->samples_.push_back(p);
    }
    return G_SOURCE_CONTINUE;
  }
  const GstSoundPlayer& player_;
  std::vector<std::int64_t> samples_;
  guint source_ = 0;
};

int lineCount(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

class GstSoundPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override { setenv("VELMORA_AUDIO_SINK", "fakesink sync=true", 1); }
  void TearDown() override { unsetenv("VELMORA_AUDIO_SINK"); }
};

// --- The sounds the build makes -------------------------------------------------------------

class ShippedSound : public GstSoundPlayerTest, public ::testing::WithParamInterface<const char*> {};

std::uint32_t le32(const std::vector<unsigned char>& b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (std::uint32_t{b[at + 3]} << 24);
}
std::uint16_t le16(const std::vector<unsigned char>& b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

TEST_P(ShippedSound, IsAShortAudible16BitPcmWave) {
  std::ifstream in(programFolder() / GetParam(), std::ios::binary);
  ASSERT_TRUE(in) << GetParam() << " is not beside the test program";
  const std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GE(b.size(), 44u);
  EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
  EXPECT_EQ(le32(b, 4), b.size() - 8);
  EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
  EXPECT_EQ(le16(b, 20), 1) << "PCM";
  const unsigned channels = le16(b, 22), rate = le32(b, 24), bits = le16(b, 34);
  EXPECT_EQ(bits, 16);
  EXPECT_EQ(le32(b, 28), rate * channels * 2) << "byte rate";
  EXPECT_EQ(std::string(b.begin() + 36, b.begin() + 40), "data");
  const std::uint32_t dataBytes = le32(b, 40);
  ASSERT_EQ(dataBytes, b.size() - 44);
  const double seconds = static_cast<double>(dataBytes) / (rate * channels * 2);
  EXPECT_GT(seconds, 0.2);
  EXPECT_LT(seconds, 1.0);
  int peak = 0;
  for (std::size_t i = 44; i + 1 < b.size(); i += 2) peak = std::max(peak, std::abs(static_cast<std::int16_t>(le16(b, i))));
  EXPECT_GT(peak, 8000) << "audible";
  EXPECT_LT(peak, 32767) << "not clipped";
}

TEST_P(ShippedSound, PlaysToItsEndAndReturnsToNotPlaying) {
  GstSoundPlayer player;
  PositionSampler positions(player);
  ::testing::internal::CaptureStderr();
  player.setAutoStart(true);
  player.setFileName(GetParam());
  const bool started = player.isPlaying();
  const bool ended = runLoopUntil([&] { return !player.isPlaying(); });
  const std::string err = ::testing::internal::GetCapturedStderr();

  EXPECT_EQ(player.resolvedPath(), (programFolder() / GetParam()).string());
  EXPECT_TRUE(started);
  EXPECT_TRUE(ended) << "the end of the sound never arrived";
  EXPECT_GT(positions.latest(), 100) << "the sound did not play";
  EXPECT_EQ(err, "");
}

INSTANTIATE_TEST_SUITE_P(Sounds, ShippedSound, ::testing::Values("online1.wav", "end.wav"),
                         [](const auto& info) { return info.param == std::string("online1.wav") ? "Online" : "End"; });

// --- Starting and restarting ------------------------------------------------------------------

TEST_F(GstSoundPlayerTest, SettingTheFileNameAgainWhilePlayingRestartsFromTheBeginning) {
  GstSoundPlayer player;
  PositionSampler positions(player);
  player.setAutoStart(true);
  player.setFileName("online1.wav");
  ASSERT_TRUE(runLoopUntil([&] { return positions.latest() >= 300 || !player.isPlaying(); }));
  ASSERT_TRUE(player.isPlaying());

  positions.clear();
  player.setFileName("online1.wav");
  EXPECT_TRUE(player.isPlaying());
  ASSERT_TRUE(runLoopUntil([&] { return !player.isPlaying(); }));
  EXPECT_GE(positions.smallest(), 0);
  EXPECT_LT(positions.smallest(), 300) << "the second start went on from where the first one was";
  EXPECT_GT(positions.latest(), 300) << "the restarted sound did not play to its end";
}

TEST_F(GstSoundPlayerTest, PlayWhilePlayingLetsTheSoundGoOn) {
  GstSoundPlayer player;
  PositionSampler positions(player);
  player.setFileName("online1.wav");
  EXPECT_FALSE(player.isPlaying()) << "AutoStart is off";
  player.Play();
  ASSERT_TRUE(runLoopUntil([&] { return positions.latest() >= 300 || !player.isPlaying(); }));
  ASSERT_TRUE(player.isPlaying());

  positions.clear();
  player.Play();
  ASSERT_TRUE(runLoopUntil([&] { return !player.isPlaying(); }));
  EXPECT_GE(positions.smallest(), 300) << "Play restarted a sound that was still playing";
}

TEST_F(GstSoundPlayerTest, AfterTheEndPlayStartsTheSoundAgain) {
  GstSoundPlayer player;
  PositionSampler positions(player);
  player.setFileName("end.wav");
  player.Play();
  ASSERT_TRUE(runLoopUntil([&] { return !player.isPlaying(); }));

  positions.clear();
  player.Play();
  EXPECT_TRUE(player.isPlaying());
  ASSERT_TRUE(runLoopUntil([&] { return !player.isPlaying(); }));
  EXPECT_GT(positions.latest(), 100) << "the second run did not play";
}

// --- Failures are silent ----------------------------------------------------------------------

enum class Trouble { MissingBareName, MissingPath, NotASound, NoAudioDevice, NoSoundServer };

struct TroubleCase {
  const char* label;
  Trouble trouble;
};

class SilentFailure : public GstSoundPlayerTest, public ::testing::WithParamInterface<TroubleCase> {
 protected:
  std::string prepare(Trouble t) {
    switch (t) {
      case Trouble::MissingBareName:
        return "velmora-no-such-sound.wav";
      case Trouble::MissingPath:
        return (folder_ / "missing.wav").string();
      case Trouble::NotASound: {
        const fs::path p = folder_ / "text.wav";
        std::ofstream(p) << "This is a letter, not a sound.\n";
        return p.string();
      }
      case Trouble::NoAudioDevice:
        setenv("VELMORA_AUDIO_SINK", "alsasink device=velmora_no_such_device", 1);
        return "online1.wav";
      case Trouble::NoSoundServer:
        setenv("VELMORA_AUDIO_SINK", ("pulsesink server=unix:" + (folder_ / "no-server").string()).c_str(), 1);
        return "online1.wav";
    }
    return {};
  }
  testing::ScratchFolder scratch_;
  const fs::path folder_ = scratch_.path();
};

TEST_P(SilentFailure, PlayReturnsAtOnceAndThePlayerEndsUpNotPlaying) {
  const std::string name = prepare(GetParam().trouble);
  GstSoundPlayer player;
  PositionSampler positions(player);
  ::testing::internal::CaptureStderr();
  player.setAutoStart(true);
  player.setFileName(name);
  player.Play();
  const bool missing = player.resolvedPath().empty();
  const bool playingAtOnce = player.isPlaying();
  const bool settled = runLoopUntil([&] { return !player.isPlaying(); });
  const std::string err = ::testing::internal::GetCapturedStderr();

  if (GetParam().trouble == Trouble::MissingBareName || GetParam().trouble == Trouble::MissingPath) {
    EXPECT_TRUE(missing);
    EXPECT_FALSE(playingAtOnce) << "nothing can play, so nothing should claim to";
    // The one line names the file, so a missing sound of an installation can be told apart.
    EXPECT_NE(err.find("sound file not found: " + name), std::string::npos) << err;
  }
  EXPECT_TRUE(settled) << "the player never gave up";
  EXPECT_EQ(positions.latest(), -1) << "something played after all, so this case did not test its trouble";
  EXPECT_LE(lineCount(err), 1) << err;

  // The player stays usable: a real sound played afterwards still reaches its end.
  setenv("VELMORA_AUDIO_SINK", "fakesink sync=true", 1);
  GstSoundPlayer next;
  next.setAutoStart(true);
  next.setFileName("end.wav");
  EXPECT_TRUE(runLoopUntil([&] { return !next.isPlaying(); }));
}

INSTANTIATE_TEST_SUITE_P(Table, SilentFailure,
                         ::testing::Values(TroubleCase{"MissingBareName", Trouble::MissingBareName},
                                           TroubleCase{"MissingPath", Trouble::MissingPath},
                                           TroubleCase{"NotASound", Trouble::NotASound},
                                           TroubleCase{"NoAudioDevice", Trouble::NoAudioDevice},
                                           TroubleCase{"NoSoundServer", Trouble::NoSoundServer}),
                         [](const auto& info) { return std::string(info.param.label); });

// The product's own sink, whatever this machine has: a sound card, a sound server, or nothing.
// Either the sound plays to its end or the player gives up; it never hangs and never says more
// than one line.
TEST(GstSoundPlayerDefaultSink, EndsOneWayOrTheOtherOnThisMachine) {
  unsetenv("VELMORA_AUDIO_SINK");
  GstSoundPlayer player;
  ::testing::internal::CaptureStderr();
  player.setAutoStart(true);
  player.setFileName("online1.wav");
  const bool ended = runLoopUntil([&] { return !player.isPlaying(); });
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(ended);
  EXPECT_LE(lineCount(err), 1) << err;
}

}  // namespace
}  // namespace velmora::sound
