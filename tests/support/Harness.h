#pragma once

// What every headless test of a window needs: the manual loop, an application whose message boxes
// and End are recorded instead of shown and performed, and services made of fakes (the scripted
// HTML view, a recording sound player).

#include <memory>
#include <string>
#include <vector>

#include "platform/Services.h"
#include "platform/forms/Application.h"
#include "platform/forms/ManualLoop.h"
#include "platform/html/ScriptedHtmlView.h"
#include "platform/sound/RecordingSoundPlayer.h"

namespace velmora::testing {

struct Harness {
  forms::ManualLoop loop;
  forms::Application app{loop, nullptr};
  std::vector<std::string> messageBoxes;  // "title|text"
  int endCalls = 0;
  std::vector<sound::RecordingSoundPlayer*> soundPlayers;
  std::vector<html::ScriptedHtmlView*> htmlViews;
  Services services;

  Harness() {
    app.setMessageBoxHandler([this](const std::string& t, const std::string& m) { messageBoxes.push_back(t + "|" + m); });
    app.setExitHandler([this] { ++endCalls; });
    app.setScreenSizePixels(1024, 768);
    services.makeSoundPlayer = [this] {
      auto p = std::make_unique<sound::RecordingSoundPlayer>();
      soundPlayers.push_back(p.get());
      return p;
    };
    services.makeHtmlView = [this](forms::Form& form, const std::string& name) {
      auto v = std::make_unique<html::ScriptedHtmlView>(form, name, loop);
      htmlViews.push_back(v.get());
      return v;
    };
  }
};

}  // namespace velmora::testing
