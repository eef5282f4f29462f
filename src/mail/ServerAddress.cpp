/*
 * Turns the server box's text into a host and port, throwing ServerTextError with the status-line
 * text on anything unusable. A leading "[" means a bracketed host with an optional ":port" after
 * "]". Otherwise exactly one colon splits host from port, and no colon or several leave the whole
 * text as the host on port 25.
 */
#include "mail/ServerAddress.h"

namespace velmora::mail {

namespace {

int portNumber(std::string_view digits) {
  const ServerTextError invalid("Ungültiger Port (1 bis 65535)");
  // Six digits or more are refused before the loop, so port never passes 99999 and cannot
  // overflow; "65536" passes this test but fails the range check.
  if (digits.empty() || digits.size() > 5) throw invalid;
  int port = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') throw invalid;
    port = port * 10 + (c - '0');
  }
  if (port < 1 || port > 65535) throw invalid;
  return port;
}

ServerAddress checked(ServerAddress a) {
  if (a.host.empty()) throw ServerTextError("Kein Server angegeben");
  return a;
}

}  // namespace

ServerAddress ServerAddress::parse(std::string_view text) {
  if (!text.empty() && text.front() == '[') {
    const auto close = text.find(']');
    if (close == std::string_view::npos) throw ServerTextError("Ungültiger Server: ] fehlt");
    ServerAddress a{std::string(text.substr(1, close - 1)), 25};
    const std::string_view rest = text.substr(close + 1);
    if (rest.empty()) return checked(a);
    if (rest.front() != ':') throw ServerTextError("Ungültiger Server");
    a.port = portNumber(rest.substr(1));
    return checked(a);
  }
  const auto colon = text.find(':');
  // Two colons or more without brackets: an IPv6 address on the standard port.
  if (colon == std::string_view::npos || text.find(':', colon + 1) != std::string_view::npos)
    return checked(ServerAddress{std::string(text), 25});
  return checked(ServerAddress{std::string(text.substr(0, colon)), portNumber(text.substr(colon + 1))});
}

}  // namespace velmora::mail
