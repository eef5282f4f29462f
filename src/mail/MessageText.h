#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace velmora::mail {

// What the user typed for one message, as typed.
struct MailFields {
  std::string server;
  std::string senderName;
  std::string senderAddress;
  std::string recipientName;
  std::string recipientAddress;
  std::string subject;
  std::string body;
};

// The name of the first one-line field that holds a CR or LF, for the status line; none when all
// are clean. Such a field would end its command or header line early and smuggle in another.
std::optional<std::string> fieldWithLineBreak(const MailFields& fields);

// The Date header's value for a moment: English names and the local offset in force at that
// moment, e.g. "Tue, 05 Mar 2024 14:03:09 +0100".
std::string dateValue(std::time_t moment);

// The body as it travels: every line end (CR LF, a bare LF or a bare CR) becomes CR LF, and a line
// that begins with "." gets a second one, so no line of the text can end the message early.
std::string bodyForWire(std::string_view body);

// A new Message-ID value, "<random@domain>": 128 random bits in hex on the left, and on the right
// this machine's qualified name, or "velmora.invalid" when it has none.
std::string newMessageId();

// The whole message text sent after "data": the header lines, a blank line, the body, and the
// end mark. It always ends with CR LF "." CR LF. The text is UTF-8 and says so; every header line
// is 7-bit ASCII (see HeaderText.h).
std::string messageText(const MailFields& fields, std::time_t moment, std::string_view messageId);
// The same with a new Message-ID.
std::string messageText(const MailFields& fields, std::time_t moment);

}  // namespace velmora::mail
