#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velmora::mail {

// What a page's mailto: link asks the mail window to hold. The texts are percent-decoded UTF-8
// (a byte sequence that is not UTF-8 becomes U+FFFD) and safe for their boxes: the recipient and
// the subject are one line each, every control character in them a blank, so no text of a link can
// end a command or header line; the body keeps its lines, separated by CR LF, and stays body text.
struct MailtoLink {
  std::string recipient;  // the first address; empty when the link names none
  std::string subject;
  std::string body;
  // The link names further recipients (more addresses, "to", "cc" or "bcc"), which the window,
  // having one recipient, leaves out.
  bool moreRecipients = false;
};

// Reads a mailto: link (RFC 6068): the addresses before "?", then the fields "subject", "body",
// "to", "cc" and "bcc", their names in any case; the first subject and body count, other fields are
// ignored. Nothing when the address is not a mailto: link.
std::optional<MailtoLink> parseMailtoLink(std::string_view address);

}  // namespace velmora::mail
