#pragma once

#include <gst/gst.h>

#include <cstdint>
#include <string>

#include "platform/sound/SoundPlayer.h"

namespace velmora::sound {

// The sound player on GStreamer. Plays through playbin on the default GLib main context, so
// nothing here waits for the sound: starting returns at once, and the end of the sound arrives as
// a bus message on the loop that GTK runs.
//
// A missing file, a file that is not a sound, or a machine without an audio device is silent:
// at most one message in the program's log, and the player returns to "not playing". Where a
// file was found is a debug line of the log.
//
// The audio sink is "autoaudiosink"; the environment variable VELMORA_AUDIO_SINK replaces it with
// any GStreamer sink description (tests use "fakesink sync=true" on machines without sound).
class GstSoundPlayer : public SoundPlayer {
 public:
  GstSoundPlayer();
  ~GstSoundPlayer() override;
  GstSoundPlayer(const GstSoundPlayer&) = delete;
  GstSoundPlayer& operator=(const GstSoundPlayer&) = delete;

  // The file the last FileName was found as; empty when it was not found.
  const std::string& resolvedPath() const { return path_; }
  // How far the current sound has played, in milliseconds; -1 while that is not known.
  std::int64_t positionMs() const;
  // Whether the last start could not play: no file, no GStreamer, or an error before the end.
  bool failed() const { return failed_; }

 protected:
  void open(const std::string& name) override;
  void startFromBeginning() override;
  bool playing() const override { return playing_; }

 private:
  static gboolean onBusMessage(GstBus* bus, GstMessage* message, gpointer self);
  bool ensurePipeline();
  void stop();
  void reportError(GstMessage* error);
  void report(const std::string& line);

  GstElement* pipeline_ = nullptr;
  bool pipelineUnavailable_ = false;
  std::string path_;
  std::string uri_;
  bool playing_ = false;
  bool failed_ = false;
  // One message at most for each file name set: the program sets a name and then calls
  // Play, and a sound that cannot play should not say so twice.
  bool reported_ = false;
};

}  // namespace velmora::sound
