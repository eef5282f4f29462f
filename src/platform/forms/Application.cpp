/*
 * Carries the application's dialogs, its handler boundary and its end. Each dialog first tries a
 * handler that tests set, then the toolkit, and without both falls back to logging and giving the
 * default answer. runHandler counts nested handlers, and it shares graveyard_ with dispose so that
 * an unloaded form is destroyed only once no handler is running. End tears the forms down, waits
 * out any playing sound, leaves the loop, runs the ending steps and then exits.
 */
#include "platform/forms/Application.h"

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <utility>

#include "platform/forms/Form.h"
#include "platform/log/Log.h"

namespace velmora::forms {

Application::Application(EventLoop& loop, Toolkit* toolkit) : loop_(loop), toolkit_(toolkit) {}

Application::~Application() { graveyard_.clear(); }

void Application::MsgBox(const std::string& prompt) {
  if (msgBoxHandler_)
    msgBoxHandler_(title_, prompt);
  else if (toolkit_)
    toolkit_->messageBox(title_, prompt);
  else
    log::message(title_ + ": " + prompt);
}

int Application::Choose(const std::string& prompt, const std::vector<std::string>& answers, int defaultAnswer) {
  if (choiceHandler_) return choiceHandler_(prompt, answers, defaultAnswer);
  if (toolkit_) return toolkit_->choiceBox(title_, prompt, answers, defaultAnswer);
  // at() throws std::out_of_range when defaultAnswer is not an index of answers, for example -1 or
  // answers.size().
  log::message(title_ + ": " + prompt + " (" + answers.at(static_cast<std::size_t>(defaultAnswer)) + ")");
  return defaultAnswer;
}

std::unique_ptr<OpenBox> Application::ChooseLater(const std::string& prompt, const std::vector<std::string>& answers,
                                                 int defaultAnswer, std::function<void(int)> answered) {
  // The answer comes from the loop, so it passes the handler boundary like any other event.
  std::function<void(int)> handler = [this, answered = std::move(answered)](int given) {
    runHandler("answer of the question box", [&] { answered(given); });
  };
  if (openChoiceHandler_) return openChoiceHandler_(prompt, answers, defaultAnswer, std::move(handler));
  // A toolkit that returns null from showChoice falls through to the unshown path below.
  if (toolkit_)
    if (auto shown = toolkit_->showChoice(title_, prompt, answers, defaultAnswer, handler)) return shown;
  log::message(title_ + ": " + prompt + " (" + answers.at(static_cast<std::size_t>(defaultAnswer)) + ")");
  // A box that is never shown; ending it keeps the default from being given.
  struct Unshown : OpenBox {
    // Shared between the box and the posted task, so the task can still read the flag after the
    // box has been destroyed.
    std::shared_ptr<bool> ended = std::make_shared<bool>(false);
    ~Unshown() override { *ended = true; }
  };
  auto box = std::make_unique<Unshown>();
  // Posted rather than called, so the default arrives from the loop like a real answer and never
  // inside ChooseLater's caller.
  loop_.post([ended = box->ended, handler = std::move(handler), defaultAnswer] {
    if (!*ended) handler(defaultAnswer);
  });
  return box;
}

bool Application::YesNo(const std::string& prompt, bool yesByDefault) {
  constexpr int kYes = 0;
  constexpr int kNo = 1;
  // The indices match the answer list: 0 is "Ja" and 1 is "Nein".
  return Choose(prompt, {"Ja", "Nein"}, yesByDefault ? kYes : kNo) == kYes;
}

std::optional<LoginAnswer> Application::AskLogin(const LoginQuestion& question) {
  if (loginHandler_) return loginHandler_(question);
  if (toolkit_) return toolkit_->askLogin(question);
  return std::nullopt;
}

void Application::DoEvents() { loop_.doEvents(); }

bool Application::runHandler(const std::string& name, const std::function<void()>& handler) {
  // An empty handler counts as completed and leaves the depth untouched.
  if (!handler) return true;
  ++handlerDepth_;
  bool completed = false;
  try {
    handler();
    completed = true;
  } catch (const std::exception& e) {
    log::message(name + " stopped: " + e.what());
  } catch (...) {
    log::message(name + " stopped: unknown failure");
  }
  // Once the outermost handler is over, no handler of an unloaded form can still be running.
  if (--handlerDepth_ == 0) graveyard_.clear();
  return completed;
}

void Application::End() {
  // Makes a second call do nothing, for example from an ending step or the exit handler.
  if (ended_) return;
  ended_ = true;
  // Works on a copy so that forms_ may change (unregisterForm) while the forms are torn down.
  const std::vector<Form*> open = forms_;
  for (Form* f : open) f->tearDown();
  waitForPlayOut();
  loop_.quit();
  // The exchange empties the list first, so a step added while the steps run is not run. Each step
  // goes through runHandler, so a failing step does not stop the rest.
  for (const auto& [name, step] : std::exchange(endingSteps_, {})) runHandler(name, step);
  if (exitHandler_) {
    // A test's exit handler replaces the process exit, and End returns instead.
    exitHandler_();
    return;
  }
  // _Exit skips destructors and atexit, so the C streams are flushed by hand first.
  std::fflush(nullptr);
  std::_Exit(0);
}

void Application::addEndingStep(std::string name, std::function<void()> step) {
  endingSteps_.emplace_back(std::move(name), std::move(step));
}

bool Application::anythingPlayingOut() const {
  return std::any_of(forms_.begin(), forms_.end(), [](const Form* f) { return f->playingOut(); });
}

void Application::waitForPlayOut() {
  // The windows have gone, so the events that run meanwhile reach none of them: only the sound's
  // own end (or failure) and this limit can come.
  if (!anythingPlayingOut()) return;
  bool overdue = false;
  const EventLoop::TimerId limit = loop_.startTimer(kPlayOutLimitMs, [&overdue] { overdue = true; });
  while (!overdue && anythingPlayingOut()) loop_.waitForEvent();
  // The timer's callback refers to the local overdue flag, so it must be stopped before this
  // function returns.
  loop_.stopTimer(limit);
}

Twips Application::ScreenWidth() const {
  // The pixel size from the toolkit, or the fixed test size without one, converted to twips.
  return static_cast<Twips>((toolkit_ ? toolkit_->screenWidthPixels() : screenW_) * kTwipsPerPixel);
}

Twips Application::ScreenHeight() const {
  return static_cast<Twips>((toolkit_ ? toolkit_->screenHeightPixels() : screenH_) * kTwipsPerPixel);
}

void Application::registerForm(Form& f) { forms_.push_back(&f); }
void Application::unregisterForm(Form& f) { std::erase(forms_, &f); }

void Application::dispose(std::unique_ptr<Form> form) {
  graveyard_.push_back(std::move(form));
  // Outside any handler (depth 0) the form is destroyed at once.
  if (handlerDepth_ == 0) graveyard_.clear();
}

}  // namespace velmora::forms
