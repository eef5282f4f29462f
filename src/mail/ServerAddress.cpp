#include "mail/ServerAddress.h"

#include "platform/basic/RuntimeError.h"

namespace velmora::mail {

namespace {

int portNumber(std::string_view digits) {
  if (digits.empty() || digits.size() > 5) throw basic::RuntimeError("invalid port in server text");
  int port = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') throw basic::RuntimeError("invalid port in server text");
    port = port * 10 + (c - '0');
  }
  if (port < 1 || port > 65535) throw basic::RuntimeError("invalid port in server text");
  return port;
}

}  // namespace

ServerAddress ServerAddress::parse(std::string_view text) {
  if (!text.empty() && text.front() == '[') {
    const auto close = text.find(']');
    if (close == std::string_view::npos) throw basic::RuntimeError("unclosed bracket in server text");
    ServerAddress a{std::string(text.substr(1, close - 1)), 25};
    const std::string_view rest = text.substr(close + 1);
    if (rest.empty()) return a;
    if (rest.front() != ':') throw basic::RuntimeError("invalid server text after the bracket");
    a.port = portNumber(rest.substr(1));
    return a;
  }
  const auto colon = text.find(':');
  // Two colons or more without brackets: an IPv6 address on the standard port.
  if (colon == std::string_view::npos || text.find(':', colon + 1) != std::string_view::npos)
    return ServerAddress{std::string(text), 25};
  return ServerAddress{std::string(text.substr(0, colon)), portNumber(text.substr(colon + 1))};
}

}  // namespace velmora::mail
