#pragma once

#include <string>

namespace velmora::sound {

// The sound player control: opens a sound by bare file name and plays it without blocking. A
// missing file or a machine without audio is silent; nothing is reported.
class SoundPlayer {
 public:
  virtual ~SoundPlayer() = default;

  const std::string& FileName() const { return fileName_; }
  // Opens the file; with AutoStart on, it starts playing from the beginning at once.
  void setFileName(const std::string& name) {
    fileName_ = name;
    open(name);
    if (autoStart_) startFromBeginning();
  }
  bool AutoStart() const { return autoStart_; }
  void setAutoStart(bool a) { autoStart_ = a; }
  // Plays the open file; a sound that is already playing goes on.
  void Play() {
    if (!playing()) startFromBeginning();
  }
  // Whether a sound is playing now. It stops being so when the sound has played out or has failed;
  // the player's owner learns of that on the next event of the loop the player runs on.
  bool isPlaying() const { return playing(); }

 protected:
  virtual void open(const std::string& name) = 0;
  virtual void startFromBeginning() = 0;
  virtual bool playing() const = 0;

 private:
  std::string fileName_;
  bool autoStart_ = false;
};

}  // namespace velmora::sound
