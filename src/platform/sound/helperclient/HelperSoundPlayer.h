#pragma once

#include <glib.h>

#include <filesystem>
#include <string>

#include "platform/sound/SoundFileLocator.h"
#include "platform/sound/SoundPlayer.h"

namespace velmora::sound {

// The browser's sound player: each sound plays in a helper process of its own (velmora-sound, on
// GStreamer) that exits when the sound has played out. The browser thus never loads GStreamer,
// and nothing of a sound stays once it has ended. Starting a sound returns at once; its end
// arrives as the helper's exit on the default GLib main context.
//
// A missing file, a file that is not a sound, a machine without audio or a missing helper is
// silent: at most one message in the program's log for each file name set.
class HelperSoundPlayer : public SoundPlayer {
 public:
  explicit HelperSoundPlayer(std::filesystem::path helper,
                             SoundFileLocator locator = SoundFileLocator::forThisProcess());
  // A sound still playing ends with the player.
  ~HelperSoundPlayer() override;
  HelperSoundPlayer(const HelperSoundPlayer&) = delete;
  HelperSoundPlayer& operator=(const HelperSoundPlayer&) = delete;

  // The helper beside the running program (the build tree), else where the installation puts it.
  static std::filesystem::path helperForThisProcess();

  // The process playing now, or 0.
  int helperProcess() const { return static_cast<int>(child_); }

 protected:
  void open(const std::string& name) override;
  void startFromBeginning() override;
  bool playing() const override { return child_ != 0; }

 private:
  static void onHelperExit(GPid pid, gint status, gpointer self);
  void stop();
  void report(const std::string& line);

  std::filesystem::path helper_;
  SoundFileLocator locator_;
  std::string path_;
  GPid child_ = 0;
  guint watch_ = 0;
  // One message at most for each file name set; a helper started again after it has said why it
  // could not play is told to be quiet.
  bool reported_ = false;
};

}  // namespace velmora::sound
