/*
 * Turns each kind of page question into a message box and sends the user's choice back through
 * Question::answer. answer dispatches on the question's variant. Most kinds use modal YesNo,
 * MsgBox or Choose boxes and answer before returning. A page that does not answer gets a
 * ChooseLater box instead, held in notAnsweringBox_ until the user chooses or the question is
 * withdrawn. Permission answers are kept in answers_, keyed by site, kind and other host, so later
 * requests in the run are answered without a box.
 */
#include "app/PageQuestions.h"

#include <ctime>
#include <optional>

namespace velmora::app {

namespace {

using html::CertificateFault;
using html::Permission;

// Gives one sentence per certificate fault, and WrongHost names the host the certificate does not
// cover. Other, and any value the switch does not list, falls through to the general sentence
// after it.
std::string faultText(CertificateFault fault, const std::string& host) {
  switch (fault) {
    case CertificateFault::UnknownIssuer:
      return "Das Zertifikat wurde von keiner vertrauenswürdigen Stelle ausgestellt (es ist zum Beispiel selbst "
             "signiert).";
    case CertificateFault::WrongHost: return "Das Zertifikat gilt nicht für " + host + ".";
    case CertificateFault::NotYetValid: return "Das Zertifikat ist noch nicht gültig.";
    case CertificateFault::Expired: return "Das Zertifikat ist abgelaufen.";
    case CertificateFault::Revoked: return "Das Zertifikat wurde widerrufen.";
    case CertificateFault::InsecureAlgorithm: return "Das Zertifikat verwendet ein unsicheres Verfahren.";
    case CertificateFault::Other: break;
  }
  return "Das Zertifikat konnte nicht geprüft werden.";
}

// The phrase completes the sentence "Die Seite … möchte …" in permissionQuestion. A kind the
// switch does not list gives an empty phrase.
const char* wish(Permission kind) {
  switch (kind) {
    case Permission::Location: return "Ihren Standort erfahren";
    case Permission::Notifications: return "Ihnen Benachrichtigungen anzeigen";
    case Permission::Camera: return "Ihre Kamera verwenden";
    case Permission::Microphone: return "Ihr Mikrofon verwenden";
    case Permission::CameraAndMicrophone: return "Ihre Kamera und Ihr Mikrofon verwenden";
    case Permission::Screen: return "Ihren Bildschirm aufnehmen";
    case Permission::ProtectedContent: return "kopiergeschützte Inhalte abspielen";
    case Permission::Clipboard: return "die Zwischenablage lesen";
    case Permission::SiteData: return "ihre Cookies und gespeicherten Daten nutzen";
    case Permission::DeviceList: return "wissen, welche Kameras und Mikrofone es gibt";
  }
  return "";
}

// Joins several lambdas into one callable that has all their call operators, so std::visit calls
// the one whose parameter matches the alternative the variant holds.
template <class... Kinds>
struct Answers : Kinds... {
  using Kinds::operator()...;
};

}  // namespace

PageQuestions::PageQuestions(forms::Application& app, ExternalLinks& links) : app_(app), links_(links) {}

void PageQuestions::answerFor(html::HtmlView& view) {
  view.onQuestion = [this](const html::Question& question) { answer(question); };
}

void PageQuestions::answer(const html::Question& question) {
  // Each alternative of question.what() needs its own lambda here, because every lambda takes one
  // exact type. Every kind except the page that does not answer gets its answer before this
  // returns.
  std::visit(Answers{
                 [&](const html::CertificateProblem& p) { question.answer(certificate(p)); },
                 [&](const html::PermissionRequest& r) { question.answer(permission(r)); },
                 [&](const html::FormResend& r) { question.answer(formResend(r.address)); },
                 [&](const html::LinkForOtherProgram& l) { question.answer(links_.follow(l.address)); },
                 [&](const html::PageNotAnswering& p) { pageNotAnswering(question, p); },
                 [&](const html::SavingPassword& p) { question.answer(savePassword(p)); },
             },
             question.what());
}

std::string PageQuestions::dateText(std::int64_t secondsSince1970) {
  const std::time_t moment = static_cast<std::time_t>(secondsSince1970);
  std::tm local{};
  char text[32] = "";
  // localtime_r fails for a moment the platform cannot represent, and strftime returns 0 when the
  // text does not fit in 32 chars. Either case shows "?". For example, 0 seconds shows 01.01.1970
  // 01:00 in a zone one hour ahead of UTC.
  if (!localtime_r(&moment, &local) || std::strftime(text, sizeof text, "%d.%m.%Y %H:%M", &local) == 0) return "?";
  return text;
}

// Builds the text line by line: one sentence per fault, then subject and issuer ("?" when empty),
// the validity span, the fingerprint, and a closing line chosen by mayConnectAnyway.
std::string PageQuestions::certificateText(const html::CertificateProblem& problem) {
  std::string text = "Die Verbindung zu " + problem.host + " ist nicht sicher:\n";
  for (CertificateFault fault : problem.faults) text += "\n" + faultText(fault, problem.host);
  text += "\n\nAusgestellt für: " + (problem.subject.empty() ? "?" : problem.subject);
  text += "\nAusgestellt von: " + (problem.issuer.empty() ? "?" : problem.issuer);
  // Only both bounds at 0 leave out the dates. If just one bound is nonzero, both are shown, and
  // the zero one appears as the epoch in local time.
  if (problem.validFrom != 0 || problem.validUntil != 0)
    text += "\nGültig vom " + dateText(problem.validFrom) + " bis " + dateText(problem.validUntil);
  if (!problem.sha256.empty()) text += "\nSHA-256-Fingerabdruck:\n" + problem.sha256;
  // When the user cannot go on anyway, the text ends in a statement rather than a question,
  // because certificate shows it in a plain message box.
  if (!problem.mayConnectAnyway) return text + "\n\nDie Seite wird nicht geladen.";
  return text + "\n\nJemand könnte sich als " + problem.host + " ausgeben. Trotzdem verbinden?";
}

std::string PageQuestions::permissionQuestion(const html::PermissionRequest& request) {
  // A framed site asks for its own data beside the page's site: it is the one named.
  if (request.kind == Permission::SiteData && !request.otherHost.empty())
    return "Die Seite " + request.otherHost + " möchte auf " + request.host + " " + wish(request.kind) +
           ". Erlauben?";
  return "Die Seite " + request.host + " möchte " + wish(request.kind) + ". Erlauben?";
}

std::string PageQuestions::formResendQuestion() {
  return "Die Seite enthält gesendete Formulardaten. Erneut senden?\n\nDabei wird wiederholt, was das Formular "
         "ausgelöst hat, etwa eine Bestellung oder eine Zahlung.";
}

std::string PageQuestions::notAnsweringQuestion(const html::PageNotAnswering& page) {
  return "Die Seite " + page.host + " reagiert nicht. Warten oder die Seite beenden?";
}

bool PageQuestions::certificate(const html::CertificateProblem& problem) {
  if (!problem.mayConnectAnyway) {
    app_.MsgBox(certificateText(problem));
    return false;
  }
  return app_.YesNo(certificateText(problem));
}

// Answers from answers_ when it can, asks only otherwise, and stores the new answer. A DeviceList
// request is never asked nor stored, so it is refused until camera or microphone has been allowed.
// The key holds otherHost, so data that two framed hosts ask for on one site are two separate
// answers.
bool PageQuestions::permission(const html::PermissionRequest& request) {
  const auto given = [&](Permission kind) -> std::optional<bool> {
    const auto it = answers_.find({request.site, kind, request.otherHost});
    return it == answers_.end() ? std::nullopt : std::optional<bool>(it->second);
  };
  // Which devices there are tells as much as the devices' names: it follows the answer for them.
  if (request.kind == Permission::DeviceList)
    return given(Permission::Camera).value_or(false) || given(Permission::Microphone).value_or(false) ||
           given(Permission::CameraAndMicrophone).value_or(false);
  // An earlier yes or no for the same key is reused as it stands, so a site that was told no is
  // refused at once.
  if (const std::optional<bool> answer = given(request.kind)) return *answer;
  // Camera and microphone together, once allowed, cover either of them.
  if ((request.kind == Permission::Camera || request.kind == Permission::Microphone) &&
      given(Permission::CameraAndMicrophone).value_or(false))
    return true;
  // Only the exact kind asked for is stored. Allowing Camera and Microphone one by one therefore
  // does not cover a later CameraAndMicrophone request.
  const bool allowed = app_.YesNo(permissionQuestion(request));
  answers_[{request.site, request.kind, request.otherHost}] = allowed;
  return allowed;
}

bool PageQuestions::formResend(const std::string&) { return app_.YesNo(formResendQuestion()); }

// Returns before the user chooses. The question is copied into the callback so that it can be
// answered later.
void PageQuestions::pageNotAnswering(const html::Question& question, const html::PageNotAnswering& page) {
  constexpr int kWait = 0;
  constexpr int kEnd = 1;
  // Warten, at index 0, is the default. Only Beenden, at index 1, answers true, which ends the
  // page.
  notAnsweringBox_ = app_.ChooseLater(notAnsweringQuestion(page), {"Warten", "Beenden"}, kWait,
                                      [this, question](int given) {
                                        notAnsweringBox_.reset();
                                        question.answer(given == kEnd);
                                      });
  // When the question is withdrawn, the box is only released; no answer is sent from here.
  question.whenWithdrawn([this] { notAnsweringBox_.reset(); });
}

std::string PageQuestions::savePasswordQuestion(const html::SavingPassword& saving) {
  std::string text = saving.update ? "Passwort für " + saving.user + " auf " + saving.host + " ändern?"
                                   : "Passwort für " + saving.host + " speichern? Benutzer: " + saving.user;
  if (saving.unencrypted) text += "\n\nDie Seite ist nicht verschlüsselt: das Passwort wird lesbar gesendet.";
  return text;
}

// savePassword relies on this order: 0 saves or changes, 1 is "Nicht jetzt", and 2 ("Nie für diese
// Seite") exists only for a new password.
const std::vector<std::string>& PageQuestions::savePasswordAnswers(bool update) {
  static const std::vector<std::string> save = {"Speichern", "Nicht jetzt", "Nie für diese Seite"};
  static const std::vector<std::string> change = {"Ändern", "Nicht jetzt"};
  return update ? change : save;
}

bool PageQuestions::savePassword(const html::SavingPassword& saving) {
  // "Nicht jetzt" is the default, also when the box is closed without an answer.
  const int answer = app_.Choose(savePasswordQuestion(saving), savePasswordAnswers(saving.update), 1);
  // The never callback runs only if the view gave one. Only index 0 returns true, so "Nicht
  // jetzt", "Nie" and the default all keep nothing.
  if (answer == 2 && saving.never) saving.never();
  return answer == 0;
}

}  // namespace velmora::app
