#include "app/ExternalLinks.h"

#include <utility>

#include "platform/html/DownloadNames.h"
#include "platform/html/LinkSchemes.h"
#include "platform/log/Log.h"

namespace velmora::app {

namespace {

// A link is shown up to this length in a question; a magnet link can be far longer.
constexpr std::size_t kShownAddressBytes = 200;

std::string shown(const std::string& address) {
  const std::string cut = html::boundedText(address, kShownAddressBytes);
  return cut.size() < address.size() ? cut + "…" : cut;
}

}  // namespace

ExternalLinks::ExternalLinks(forms::Application& app, shell::Shell& shell,
                                     std::function<void(const mail::MailtoLink&)> writeMail)
    : app_(app), shell_(shell), writeMail_(std::move(writeMail)) {}

std::string ExternalLinks::openQuestion(const std::string& address, const std::string& program) {
  return "Die Seite möchte diesen Link an ein anderes Programm geben:\n" + shown(address) + "\n\nMit „" + program +
         "“ öffnen?";
}

std::string ExternalLinks::noProgramMessage(const std::string& address) {
  return "Für Links der Art „" + html::schemeOf(address) + ":“ ist kein Programm eingerichtet:\n" + shown(address);
}

void ExternalLinks::follow(const std::string& address) {
  if (asking_) {
    log::message("a link for another program came while a question is open; it is let go");
    return;
  }
  asking_ = true;
  struct Done {
    bool& asking;
    ~Done() { asking = false; }
  } done{asking_};
  if (html::classifyLink(address) == html::LinkKind::Mail) {
    if (auto link = mail::parseMailtoLink(address)) writeMail_(*link);
    return;
  }
  const auto program = shell_.programNameFor(address);
  if (!program) {
    app_.MsgBox(noProgramMessage(address));
    return;
  }
  if (app_.Choose(openQuestion(address, *program), {"Ja", "Nein"}, 1) == 0) shell_.openUri(address);
}

}  // namespace velmora::app
