#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/forms/EventLoop.h"
#include "platform/forms/Peers.h"
#include "platform/forms/Types.h"

namespace velmora::forms {

class Form;

// The running application: its loop, its toolkit (none in unit tests), message boxes, End.
class Application {
 public:
  Application(EventLoop& loop, Toolkit* toolkit);
  ~Application();

  EventLoop& loop() const { return loop_; }
  Toolkit* toolkit() const { return toolkit_; }

  // The application title, caption of every message box.
  const std::string& title() const { return title_; }

  // A modal message box, OK only, no icon, the application title as caption.
  void MsgBox(const std::string& prompt);
  // Lets every pending event run.
  void DoEvents();
  // Closes every window without further events, leaves the loop and ends the process with status 0.
  // A sound that still plays out (Form::playingOut) is heard to its end first, for at most
  // kPlayOutLimitMs, with no window left on screen.
  void End();
  static constexpr int kPlayOutLimitMs = 2000;
  bool ended() const { return ended_; }

  Twips ScreenWidth() const;
  Twips ScreenHeight() const;

  // For tests: answer message boxes, replace the process exit, fix the screen size.
  void setMessageBoxHandler(std::function<void(const std::string& title, const std::string& text)> h) {
    msgBoxHandler_ = std::move(h);
  }
  void setExitHandler(std::function<void()> h) { exitHandler_ = std::move(h); }
  void setScreenSizePixels(int w, int h) { screenW_ = w; screenH_ = h; }

  void registerForm(Form& f);
  void unregisterForm(Form& f);
  // Keeps an unloaded form alive until the current handler has returned.
  void dispose(std::unique_ptr<Form> form);

 private:
  bool anythingPlayingOut() const;
  void waitForPlayOut();

  EventLoop& loop_;
  Toolkit* toolkit_;
  std::string title_ = "Velmora";
  bool ended_ = false;
  std::function<void(const std::string&, const std::string&)> msgBoxHandler_;
  std::function<void()> exitHandler_;
  int screenW_ = 1024, screenH_ = 768;
  std::vector<Form*> forms_;
  std::vector<std::unique_ptr<Form>> graveyard_;
};

}  // namespace velmora::forms
