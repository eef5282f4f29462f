#pragma once

#include <functional>
#include <string>

#include "platform/forms/ForeignControl.h"

namespace velmora::html {

// The embedded HTML view as the main window uses it. Commands start work and return at once; the
// page events report the outcome later, from the loop, never inside a handler of the window. A
// command that the view rejects throws basic::RuntimeError (a failure of that call).
class HtmlView : public forms::ForeignControl {
 public:
  HtmlView(forms::Form& form, std::string name) : forms::ForeignControl(form, std::move(name)) {}

  virtual void Navigate(const std::string& address) = 0;
  virtual void GoBack() = 0;
  virtual void GoForward() = 0;
  virtual void GoHome() = 0;
  virtual void Refresh() = 0;
  virtual void Stop() = 0;

  // Title of the current page; empty when it has none.
  virtual std::string LocationName() const = 0;
  // Address of the current page; empty when there is none.
  virtual std::string LocationURL() const = 0;
  virtual bool Busy() const = 0;

  // Raised once the new location and title are current: after each committed navigation (possibly
  // once per frame), and when a document has finished loading.
  std::function<void()> onNavigateComplete2;
  std::function<void()> onDocumentComplete;

 protected:
  void raiseNavigateComplete2();
  void raiseDocumentComplete();
};

}  // namespace velmora::html
