#pragma once

#include <string>
#include <string_view>

#include "platform/basic/RuntimeError.h"

namespace velmora::mail {

// A server text that names no server one can connect to. The message is the status line's text.
class ServerTextError : public basic::RuntimeError {
 public:
  using basic::RuntimeError::RuntimeError;
};

// Where the server text points: "host", "host:port", "[IPv6]" or "[IPv6]:port". A plain host name
// and a bare IPv6 address use the SMTP port 25.
struct ServerAddress {
  std::string host;
  int port = 25;

  // Throws ServerTextError for an empty host, for a port that is not a number from 1 to 65535 and
  // for an unclosed bracket.
  static ServerAddress parse(std::string_view text);
};

}  // namespace velmora::mail
