#pragma once

namespace velmora::sound {
class SoundPlayer;
}
namespace velmora::siteinfo {
class info;
}

namespace velmora::mainwindow {

// What the main window reaches of the other windows. Each window is created and loaded on first
// use; asking for it here does that.
class MainWindowLinks {
 public:
  virtual ~MainWindowLinks() = default;
  // The splash window's sound player, which also plays the closing sound.
  virtual sound::SoundPlayer& splashSoundPlayer() = 0;
  virtual siteinfo::info& siteInformationWindow() = 0;
  virtual void showMailWindow() = 0;
  virtual void showAboutWindow() = 0;
  // Whether the program may end now. Where ending would lose work the user started (a download),
  // the user is asked first.
  virtual bool mayEnd() = 0;
};

}  // namespace velmora::mainwindow
