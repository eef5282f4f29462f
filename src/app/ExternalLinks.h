#pragma once

#include <functional>
#include <string>

#include "mail/MailtoLink.h"
#include "platform/forms/Application.h"
#include "platform/shell/Shell.h"

namespace velmora::app {

// Answers a page's links for other programs. A mailto: link goes to the program's own mail window.
// Any other asks whether the desktop's program for its scheme, named in the question, may open it
// (No is the default), or says that there is none; nothing reaches the desktop without a Yes.
class ExternalLinks {
 public:
  ExternalLinks(forms::Application& app, shell::Shell& shell, std::function<void(const mail::MailtoLink&)> writeMail);

  // Returns whether the link was handed on (to the mail window, or to the desktop's program).
  bool follow(const std::string& address);

  // The texts of the question and of the message, for a link and the program's name.
  static std::string openQuestion(const std::string& address, const std::string& program);
  static std::string noProgramMessage(const std::string& address);

 private:
  forms::Application& app_;
  shell::Shell& shell_;
  std::function<void(const mail::MailtoLink&)> writeMail_;
};

}  // namespace velmora::app
