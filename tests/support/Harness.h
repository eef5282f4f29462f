#pragma once

// What every headless test of a window needs: the manual loop, an application whose message boxes
// and End are recorded instead of shown and performed, and services made of fakes (the scripted
// HTML view, a recording sound player).

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Services.h"
#include "platform/forms/Application.h"
#include "platform/forms/ManualLoop.h"
#include "platform/html/ScriptedHtmlView.h"
#include "platform/net/ScriptedTcpSocket.h"
#include "platform/registry/MemoryStore.h"
#include "platform/registry/Registry.h"
#include "platform/shell/RecordingShell.h"
#include "platform/sound/RecordingSoundPlayer.h"

namespace velmora::testing {

struct Harness {
  forms::ManualLoop loop;
  forms::Application app{loop, nullptr};
  std::vector<std::string> messageBoxes;  // "title|text"
  // The one answerer of yes/no questions: each question's text, in order; the answer is no, the
  // default, unless the test sets answerYes. whileAsked runs while the box is open, as the box's own
  // loop would run other events.
  std::vector<std::string> questions;
  bool answerYes = false;
  std::function<void()> whileAsked;
  int endCalls = 0;
  std::vector<sound::RecordingSoundPlayer*> soundPlayers;
  std::vector<html::ScriptedHtmlView*> htmlViews;
  std::vector<net::ScriptedTcpSocket*> tcpSockets;
  // Empty until a test fills it: no roots, no keys.
  std::shared_ptr<registry::MemoryStore> registryStore = std::make_shared<registry::MemoryStore>();
  registry::Registry registry{registryStore};
  shell::RecordingShell shell;
  Services services{registry, shell};

  Harness() {
    app.setMessageBoxHandler([this](const std::string& t, const std::string& m) { messageBoxes.push_back(t + "|" + m); });
    app.setChoiceHandler([this](const std::string& text, const std::vector<std::string>& answers, int preset) {
      questions.push_back(text);
      if (whileAsked) whileAsked();
      if (answers != std::vector<std::string>{"Ja", "Nein"}) return preset;
      return answerYes ? 0 : 1;
    });
    app.setExitHandler([this] { ++endCalls; });
    app.setScreenSizePixels(1024, 768);
    services.makeSoundPlayer = [this](forms::Form&, const std::string&) {
      auto p = std::make_unique<sound::RecordingSoundPlayer>();
      soundPlayers.push_back(p.get());
      return p;
    };
    services.makeHtmlView = [this](forms::Form& form, const std::string& name) {
      auto v = std::make_unique<html::ScriptedHtmlView>(form, name, loop);
      htmlViews.push_back(v.get());
      return v;
    };
    services.makeTcpSocket = [this](forms::Form&, const std::string& name) {
      auto s = std::make_unique<net::ScriptedTcpSocket>(app, name);
      tcpSockets.push_back(s.get());
      return s;
    };
  }
};

}  // namespace velmora::testing

#include "platform/forms/Control.h"
#include "platform/forms/Form.h"

namespace velmora::testing {

// Mouse input as the toolkit reports it: in twips on the form's client area.
inline void pressOn(forms::Control& c, forms::MouseButton b = forms::MouseButton::Left) {
  c.form().pointerPressed(b, c.absoluteLeft() + c.Width() / 2, c.absoluteTop() + c.Height() / 2);
}
inline void releaseOn(forms::Control& c, forms::MouseButton b = forms::MouseButton::Left) {
  c.form().pointerReleased(b, c.absoluteLeft() + c.Width() / 2, c.absoluteTop() + c.Height() / 2);
}
inline void releaseAt(forms::Form& f, forms::Twips x, forms::Twips y, forms::MouseButton b = forms::MouseButton::Left) {
  f.pointerReleased(b, x, y);
}
inline void clickOn(forms::Control& c, forms::MouseButton b = forms::MouseButton::Left) {
  pressOn(c, b);
  releaseOn(c, b);
}

}  // namespace velmora::testing
