/*
 * Sends a link meant for another program to one of two places. mailto links are parsed and given
 * to the mail-writing callback. Any other link goes to the shell only if the shell names a program
 * for it and the user then answers Yes in a box. The texts of the boxes shorten long addresses, so
 * a huge link cannot flood the question.
 */
#include "app/ExternalLinks.h"

#include <utility>

#include "platform/html/DownloadNames.h"
#include "platform/html/LinkSchemes.h"

namespace velmora::app {

namespace {

// A link is shown up to this length in a question; a magnet link can be far longer.
constexpr std::size_t kShownAddressBytes = 200;

// Bounds the address with boundedText and adds an ellipsis only when that returned fewer bytes
// than the address had.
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

bool ExternalLinks::follow(const std::string& address) {
  if (html::classifyLink(address) == html::LinkKind::Mail) {
    const auto link = mail::parseMailtoLink(address);
    // A mailto link that does not parse is dropped without a message and counts as not handed on.
    if (link) writeMail_(*link);
    return link.has_value();
  }
  const auto program = shell_.programNameFor(address);
  if (!program) {
    app_.MsgBox(noProgramMessage(address));
    return false;
  }
  // Declining the question returns false and opens nothing, the same result as having no program
  // for the link.
  if (!app_.YesNo(openQuestion(address, *program))) return false;
  shell_.openUri(address);
  return true;
}

}  // namespace velmora::app
