#pragma once

#include <string>
#include <vector>

#include "platform/sound/SoundPlayer.h"

namespace velmora::sound {

// For unit tests: remembers what was opened and started. A started sound counts as playing until
// the test calls finish().
class RecordingSoundPlayer : public SoundPlayer {
 public:
  std::vector<std::string> events;  // "open <name>", "start <name>"
  void finish() { playing_ = false; }
  int starts() const {
    int n = 0;
    for (const auto& e : events)
      if (e.rfind("start ", 0) == 0) ++n;
    return n;
  }

 protected:
  void open(const std::string& name) override {
    events.push_back("open " + name);
    playing_ = false;
  }
  void startFromBeginning() override {
    events.push_back("start " + FileName());
    playing_ = true;
  }
  bool playing() const override { return playing_; }

 private:
  bool playing_ = false;
};

}  // namespace velmora::sound
