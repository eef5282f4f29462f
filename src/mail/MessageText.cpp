/*
 * Builds the text of one outgoing mail from the user's fields. messageText writes the From, Date,
 * X-Mailer, To, Subject and Message-ID headers, then fixed headers for UTF-8 plain text, a blank
 * line, the body passed through bodyForWire, and the end mark. The one-line fields go into headers
 * and commands as typed, so callers check them with fieldWithLineBreak first. The two-argument
 * messageText draws a fresh id from newMessageId.
 */
#include "mail/MessageText.h"

#include <cstdio>
#include <cstdlib>
#include <random>

#include "mail/HeaderText.h"
#include "mail/MailSettings.h"
#include "platform/net/HostName.h"

namespace velmora::mail {

namespace {

bool hasLineBreak(const std::string& s) { return s.find_first_of("\r\n") != std::string::npos; }

}  // namespace

std::optional<std::string> fieldWithLineBreak(const MailFields& f) {
  // Each field is paired with the label the status line shows, and this order decides which one is
  // named when several hold a line break.
  const std::pair<const std::string*, const char*> fields[] = {
      {&f.server, "SMTP-Server"},         {&f.senderName, "Absender-Name"},
      {&f.senderAddress, "Absender-Email"}, {&f.recipientName, "Empfänger-Name"},
      {&f.recipientAddress, "Empfänger-Email"}, {&f.subject, "Thema"},
  };
  for (const auto& [text, name] : fields)
    if (hasLineBreak(*text)) return std::string(name);
  return std::nullopt;
}

std::string dateValue(std::time_t moment) {
  // Mail dates are English whatever the user's language (RFC 5322), so the names are fixed here
  // instead of coming from the locale.
  static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::tm local{};
  localtime_r(&moment, &local);
  // tm_gmtoff is the offset east of UTC in seconds at that moment; 3600 gives 60 minutes and
  // "+0100", while -12600 gives -210 minutes and "-0330".
  const long offsetMinutes = local.tm_gmtoff / 60;
  // The sign is printed on its own, so an offset of -30 minutes comes out as "-0030" rather than
  // with a negative hour field.
  const long absMinutes = std::labs(offsetMinutes);
  char text[64];
  std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d %c%02ld%02ld", kDays[local.tm_wday],
                local.tm_mday, kMonths[local.tm_mon], local.tm_year + 1900, local.tm_hour, local.tm_min,
                local.tm_sec, offsetMinutes < 0 ? '-' : '+', absMinutes / 60, absMinutes % 60);
  return text;
}

std::string bodyForWire(std::string_view body) {
  std::string out;
  out.reserve(body.size() + body.size() / 16 + 2);
  bool lineStart = true;
  for (std::size_t i = 0; i < body.size(); ++i) {
    const char c = body[i];
    if (c == '\r' || c == '\n') {
      // CR LF is one line end: without skipping its LF, "a\r\nb" would get two breaks.
      if (c == '\r' && i + 1 < body.size() && body[i + 1] == '\n') ++i;
      out += "\r\n";
      lineStart = true;
      continue;
    }
    // A leading "." is doubled, because a line holding only "." would end the data.
    if (lineStart && c == '.') out += '.';
    out += c;
    lineStart = false;
  }
  return out;
}

std::string newMessageId() {
  std::random_device random;
  char left[33];
  // Each draw is printed as eight hex digits, 32 in all, which fill left up to its terminating
  // null.
  std::snprintf(left, sizeof left, "%08x%08x%08x%08x", random(), random(), random(), random());
  const std::string host = net::qualifiedHostName();
  return std::string("<") + left + "@" + (host.empty() ? kHeloDomain : host) + ">";
}

std::string messageText(const MailFields& f, std::time_t moment, std::string_view messageId) {
  std::string text;
  text += mailboxHeader("From", f.senderName, f.senderAddress);
  text += "Date: " + dateValue(moment) + "\r\n";
  text += std::string("X-Mailer: ") + kMailer + "\r\n";
  text += mailboxHeader("To", f.recipientName, f.recipientAddress);
  text += unstructuredHeader("Subject", f.subject);
  text += "Message-ID: " + std::string(messageId) + "\r\n";
  // The body goes out as typed, in UTF-8, without a transfer encoding.
  text += "MIME-Version: 1.0\r\n";
  text += "Content-Type: text/plain; charset=UTF-8\r\n";
  text += "Content-Transfer-Encoding: 8bit\r\n";
  text += "\r\n";
  text += bodyForWire(f.body);
  // Closes the body's last line, adds an empty line, then writes the lone "." line that ends the
  // data.
  text += "\r\n\r\n.\r\n";
  return text;
}

std::string messageText(const MailFields& f, std::time_t moment) { return messageText(f, moment, newMessageId()); }

}  // namespace velmora::mail
