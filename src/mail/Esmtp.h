#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "mail/ReplyReader.h"

namespace velmora::mail {

// What a server offers in its answer to EHLO, as far as this client uses it.
struct Extensions {
  bool startTls = false;
  bool auth = false;
  bool authPlain = false;
  bool authLogin = false;

  // Reads the keywords of a "250" reply to EHLO: the first line names the server, each further line
  // is one keyword and its parameters, in any case. "AUTH=..." is the form of older servers.
  static Extensions parse(const Reply& ehloReply);
};

// The text that a "334" reply asks with during AUTH, decoded from its base64; nothing for any other
// reply, a reply of more than one line, or a text that is not base64.
std::optional<std::string> challengeText(const Reply& reply);

// How a port is spoken to. The standard numbers are in kStandardPortRoles; every port not named
// there is treated as port 25.
enum class PortRole {
  // Port 25: STARTTLS when offered, with an untrusted certificate accepted for encryption alone;
  // plain when not offered.
  Relay,
  // Port 587: STARTTLS required and its certificate verified.
  Submission,
  // Port 465: TLS from the first byte, its certificate verified.
  ImplicitTls,
};

struct PortRoles {
  std::vector<std::pair<int, PortRole>> table;
  PortRole roleOf(int port) const;
};

inline const PortRoles kStandardPortRoles{{{465, PortRole::ImplicitTls}, {587, PortRole::Submission}}};

}  // namespace velmora::mail
