#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/forms/Types.h"

namespace velmora::forms {

class Control;
class Form;

// The on-screen side of a control. The control holds the state; its peer shows it and reports the
// user's input back to the runtime (Form::pointer*, TextBox::userEdited and so on).
class ControlPeer {
 public:
  virtual ~ControlPeer() = default;
  virtual void sync(Property what) = 0;
  // Draws the control at once, without waiting for the loop (a status line during a long step).
  virtual void repaintNow() {}
  virtual void setFocus() {}
};

class FormPeer {
 public:
  virtual ~FormPeer() = default;
  virtual std::unique_ptr<ControlPeer> createControlPeer(Control& control) = 0;
  virtual void sync(Property what) = 0;
  // The form was asked to show while it is shown: bring the window forward and give it the focus,
  // as far as the window system allows.
  virtual void bringToFront() {}
  // Called last, after the form has let go of its control peers.
  virtual void destroy() = 0;
};

// A request for a user name and password, as a small modal dialog asks it.
struct LoginQuestion {
  std::string caption;
  std::string text;          // what the login is for
  std::string user;          // the name the box starts with
  bool canRemember = false;  // else the remember box is there but disabled
};

struct LoginAnswer {
  std::string user;
  std::string password;
  bool remember = false;
};

// A question box shown by Toolkit::showChoice, which holds nothing up while it is open. Ending it
// closes the box, and its answer never comes.
class OpenBox {
 public:
  virtual ~OpenBox() = default;
};

// Makes peers and the few things that belong to the whole screen.
class Toolkit {
 public:
  virtual ~Toolkit() = default;
  virtual std::unique_ptr<FormPeer> createFormPeer(Form& form) = 0;
  // A modal message box with one OK button and no icon; returns when the user has confirmed it.
  virtual void messageBox(const std::string& title, const std::string& text) = 0;
  // A modal question with one button per answer, the default one focused; returns the index of the
  // answer given. Closing the box without an answer gives the default.
  virtual int choiceBox(const std::string& title, const std::string& text, const std::vector<std::string>& answers,
                        int defaultAnswer) = 0;
  // The same question in a box that is not modal: the program's windows stay usable while it is open.
  // `answered` gets the index of the answer given (the default when the box is closed without one),
  // from the loop, unless the box has been ended before. A toolkit without such a box shows none.
  virtual std::unique_ptr<OpenBox> showChoice(const std::string& /*title*/, const std::string& /*text*/,
                                              const std::vector<std::string>& /*answers*/, int /*defaultAnswer*/,
                                              const std::function<void(int)>& /*answered*/) {
    return nullptr;
  }
  // A modal login dialog; nothing when the user cancels it.
  virtual std::optional<LoginAnswer> askLogin(const LoginQuestion& /*question*/) { return std::nullopt; }
  virtual int screenWidthPixels() = 0;
  virtual int screenHeightPixels() = 0;
};

}  // namespace velmora::forms
