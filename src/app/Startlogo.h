#pragma once

#include <functional>
#include <memory>

#include "platform/Services.h"
#include "platform/basic/Int16.h"
#include "platform/forms/Form.h"
#include "platform/forms/Label.h"
#include "platform/forms/Timer.h"
#include "platform/sound/SoundPlayer.h"

namespace velmora::app {

// The splash window: counts down, plays the start sound, shows "-=ONLINE=-" and hands over to the
// main window on the 50th tick. It stays loaded and hidden for the rest of the run; its sound player
// also plays the main window's closing sound.
class Startlogo : public forms::Form {
 public:
  Startlogo(forms::Application& app, const Services& services, std::function<void()> showMainWindow);

  forms::Timer Timer1;
  forms::Label Label1;
  std::unique_ptr<sound::SoundPlayer> mp1;

  basic::Int16 countdown;

  void Form_Load() override;
  void Timer1_Timer();
  // The closing sound plays through this window's player and is heard to its end.
  bool playingOut() const override { return mp1 && mp1->isPlaying(); }

 private:
  std::function<void()> showMainWindow_;
};

}  // namespace velmora::app
