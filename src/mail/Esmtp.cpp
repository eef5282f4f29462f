/*
 * Reads an EHLO reply into the flags of Extensions, decodes the text of a 334 AUTH challenge, and
 * looks up how a port number is spoken to.
 */
#include "mail/Esmtp.h"

#include <cctype>
#include <string_view>

#include "mail/Base64.h"

namespace velmora::mail {

namespace {

std::string upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// The words of a line, split at blanks.
std::vector<std::string> words(std::string_view text) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && text[i] == ' ') ++i;
    const std::size_t start = i;
    while (i < text.size() && text[i] != ' ') ++i;
    if (i > start) out.emplace_back(text.substr(start, i - start));
  }
  return out;
}

}  // namespace

Extensions Extensions::parse(const Reply& ehloReply) {
  Extensions e;
  if (!ehloReply.hasCode("250")) return e;
  for (std::size_t i = 1; i < ehloReply.lines.size(); ++i) {
    const std::string& line = ehloReply.lines[i];
    // The first four characters are the reply code and its separator, so a line with nothing after
    // them names no keyword.
    if (line.size() <= 4) continue;
    std::string text = upper(std::string_view(line).substr(4));
    // "AUTH=LOGIN PLAIN" is read like "AUTH LOGIN PLAIN".
    if (text.rfind("AUTH=", 0) == 0) text[4] = ' ';
    const std::vector<std::string> w = words(text);
    if (w.empty()) continue;
    if (w[0] == "STARTTLS") e.startTls = true;
    if (w[0] != "AUTH") continue;
    e.auth = true;
    for (std::size_t k = 1; k < w.size(); ++k) {
      if (w[k] == "PLAIN") e.authPlain = true;
      if (w[k] == "LOGIN") e.authLogin = true;
    }
  }
  return e;
}

std::optional<std::string> challengeText(const Reply& reply) {
  if (reply.lines.size() != 1 || !reply.hasCode("334")) return std::nullopt;
  const std::string& line = reply.lines.front();
  // A lone 334 with no text after its code is an empty challenge, not a failure.
  if (line.size() <= 4) return std::string();
  return base64Decode(std::string_view(line).substr(4));
}

PortRole PortRoles::roleOf(int port) const {
  for (const auto& [number, role] : table)
    if (number == port) return role;
  // Ports missing from the table, such as 25 or 2525, fall back to Relay.
  return PortRole::Relay;
}

}  // namespace velmora::mail
