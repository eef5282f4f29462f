#pragma once

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "app/ExternalLinks.h"
#include "platform/forms/Application.h"
#include "platform/html/HtmlView.h"

namespace velmora::app {

// Answers the questions a page puts to the user with the program's message boxes, the safe answer
// as default: a certificate the view cannot trust, a permission a site asks for, a form's data
// sent again, a link for another program, a page that has stopped answering, a login to keep. A site's answer to a permission holds until the program
// ends and is never saved; a site that was told no is not asked the same again in this run.
class PageQuestions {
 public:
  PageQuestions(forms::Application& app, ExternalLinks& links);

  // Gives the view's questions to this object.
  void answerFor(html::HtmlView& view);
  // The one handler of the view's questions: asks the user, then answers the question.
  void answer(const html::Question& question);

  bool certificate(const html::CertificateProblem& problem);
  bool permission(const html::PermissionRequest& request);
  bool formResend(const std::string& address);
  // Asks whether to wait for a page that does not answer or to end it, in a box that leaves the
  // windows usable, and answers the question (yes: end it) once the user has chosen. The box goes
  // by itself when the question is withdrawn (the page answers again, or is left).
  void pageNotAnswering(const html::Question& question, const html::PageNotAnswering& page);
  // Keeping a login a page's form sent: true to keep it; never for the site is recorded here.
  bool savePassword(const html::SavingPassword& saving);

  // The texts of the boxes.
  static std::string certificateText(const html::CertificateProblem& problem);
  static std::string permissionQuestion(const html::PermissionRequest& request);
  static std::string formResendQuestion();
  static std::string notAnsweringQuestion(const html::PageNotAnswering& page);
  static std::string savePasswordQuestion(const html::SavingPassword& saving);
  static const std::vector<std::string>& savePasswordAnswers(bool update);
  // A moment as the boxes show it, in the local time zone.
  static std::string dateText(std::int64_t secondsSince1970);

 private:
  forms::Application& app_;
  ExternalLinks& links_;
  std::unique_ptr<forms::OpenBox> notAnsweringBox_;
  // site, kind, the other site (for a framed site's data) -> the answer given
  std::map<std::tuple<std::string, html::Permission, std::string>, bool> answers_;
};

}  // namespace velmora::app
