#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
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
  // A modal question with the application title as caption and one button per answer; returns the
  // index of the answer given, the default one when the box is closed without one.
  int Choose(const std::string& prompt, const std::vector<std::string>& answers, int defaultAnswer);
  // A question that holds nothing up: the box stays open beside the windows, which stay usable, and
  // `answered` gets the index of the answer given, later, from the loop (the default when the box is
  // closed without one). Ending the returned box closes it without an answer, as when the question no
  // longer stands. Without a screen nobody can answer: the default is given from the loop.
  std::unique_ptr<OpenBox> ChooseLater(const std::string& prompt, const std::vector<std::string>& answers,
                                       int defaultAnswer, std::function<void(int)> answered);
  // A modal yes/no question ("Ja", "Nein") whose default is no, the safe answer; true for yes.
  bool YesNo(const std::string& prompt) { return YesNo(prompt, false); }
  // The same with "Ja" as the default, for a question whose yes loses nothing.
  bool YesNo(const std::string& prompt, bool yesByDefault);
  // A modal login dialog in the program's style; nothing when the user cancels it or there is no
  // screen to ask on.
  std::optional<LoginAnswer> AskLogin(const LoginQuestion& question);
  // Lets every pending event run.
  void DoEvents();

  // The handler boundary: runs one event handler; a failure ends the handler at the failing step
  // and is reported, and the program goes on. Returns whether the handler ran to its end.
  bool runHandler(const std::string& name, const std::function<void()>& handler);
  // How many handlers are running, nested, right now; 0 between events.
  int handlerDepth() const { return handlerDepth_; }
  // Closes every window without further events, leaves the loop and ends the process with status 0.
  // A sound that still plays out (Form::playingOut) is heard to its end first, for at most
  // kPlayOutLimitMs, with no window left on screen. Then the ending steps run, in the order they
  // were added.
  void End();
  static constexpr int kPlayOutLimitMs = 2000;
  bool ended() const { return ended_; }
  // A step of the program's end, for what must be closed cleanly because the process ends without
  // running destructors (a database folded back into its file). A failing step is reported and the
  // next one runs.
  void addEndingStep(std::string name, std::function<void()> step);

  Twips ScreenWidth() const;
  Twips ScreenHeight() const;

  // For tests: answer message boxes, replace the process exit, fix the screen size.
  void setMessageBoxHandler(std::function<void(const std::string& title, const std::string& text)> h) {
    msgBoxHandler_ = std::move(h);
  }
  void setChoiceHandler(std::function<int(const std::string& text, const std::vector<std::string>& answers,
                                          int defaultAnswer)> h) {
    choiceHandler_ = std::move(h);
  }
  void setOpenChoiceHandler(std::function<std::unique_ptr<OpenBox>(
                                const std::string& text, const std::vector<std::string>& answers, int defaultAnswer,
                                std::function<void(int)> answered)> h) {
    openChoiceHandler_ = std::move(h);
  }
  void setExitHandler(std::function<void()> h) { exitHandler_ = std::move(h); }
  void setLoginHandler(std::function<std::optional<LoginAnswer>(const LoginQuestion&)> h) {
    loginHandler_ = std::move(h);
  }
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
  std::function<int(const std::string&, const std::vector<std::string>&, int)> choiceHandler_;
  std::function<std::unique_ptr<OpenBox>(const std::string&, const std::vector<std::string>&, int,
                                         std::function<void(int)>)>
      openChoiceHandler_;
  std::function<void()> exitHandler_;
  std::function<std::optional<LoginAnswer>(const LoginQuestion&)> loginHandler_;
  int screenW_ = 1024, screenH_ = 768;
  std::vector<Form*> forms_;
  std::vector<std::pair<std::string, std::function<void()>>> endingSteps_;
  int handlerDepth_ = 0;
  // Unloaded forms live on here until no handler of theirs can still be running.
  std::vector<std::unique_ptr<Form>> graveyard_;
};

}  // namespace velmora::forms
