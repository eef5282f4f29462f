// The message text, the Date header and the field check, alone. Time zones are set through TZ with
// POSIX rules, so the test needs no time zone database; nothing else is faked.

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <regex>
#include <string>

#include "mail/MailSettings.h"
#include "mail/MessageText.h"

namespace velmora::mail {
namespace {

// Sets TZ for as long as the object lives and puts the earlier value back when it is destroyed, or
// removes TZ if there was none before. Each loop pass makes its own LocalZone, so every case's
// zone is undone before the next case starts.
class LocalZone {
 public:
  explicit LocalZone(const char* tz) {
    // The getenv pointer may not stay valid once setenv runs, so the old value is copied. When TZ
    // was unset, old_ stays empty and the destructor unsets TZ rather than setting an empty value.
    if (const char* old = std::getenv("TZ")) old_ = old;
    setenv("TZ", tz, 1);
    // tzset makes the C library read TZ again; without it, local time conversion could keep using
    // the earlier zone.
    tzset();
  }
  ~LocalZone() {
    if (old_) setenv("TZ", old_->c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }

 private:
  std::optional<std::string> old_;
};

constexpr const char* kBerlin = "CET-1CEST,M3.5.0,M10.5.0/3";
// The half-hour offset checks that the minutes of the offset are printed, as in -0330.
constexpr const char* kStJohns = "NST3:30NDT,M3.2.0,M11.1.0";

TEST(DateValue, EnglishNamesAndTheOffsetInForceAtThatMoment) {
  struct Case {
    const char* zone;
    std::time_t moment;
    const char* text;
  };
  // 1711846799 and 1711846800 are one second apart, yet the text jumps from 01:59:59 +0100 to
  // 03:00:00 +0200. So dateValue must use the offset in force at that moment, not one fixed offset
  // for the zone. The moment 1704074400 gives 22:30 on 31 Dec at -0330 and 02:00 on 1 Jan at
  // +0000: 3 h 30 apart.
  const Case cases[] = {
      {kBerlin, 1709643789, "Tue, 05 Mar 2024 14:03:09 +0100"},
      {kBerlin, 1720996200, "Mon, 15 Jul 2024 00:30:00 +0200"},  // summer time, past midnight
      {kBerlin, 1711846799, "Sun, 31 Mar 2024 01:59:59 +0100"},  // the last second of winter time
      {kBerlin, 1711846800, "Sun, 31 Mar 2024 03:00:00 +0200"},  // and the first of summer time
      {kStJohns, 1704074400, "Sun, 31 Dec 2023 22:30:00 -0330"},
      {"UTC0", 1704074400, "Mon, 01 Jan 2024 02:00:00 +0000"},
  };
  for (const auto& c : cases) {
    LocalZone zone(c.zone);
    EXPECT_EQ(dateValue(c.moment), c.text) << c.zone << " " << c.moment;
  }
}

TEST(BodyForWire, LineEndsBecomeCrLfAndLeadingDotsAreDoubled) {
  struct Case {
    const char* body;
    const char* wire;
  };
  // A lone CR, a lone LF and a CRLF each become one CRLF. In "a\r\n\nb" the CR and its LF count as
  // one line end and the next LF as another. A dot that begins a line gets a second one, so
  // "..two" becomes "...two". Non-ASCII text passes unchanged.
  const Case cases[] = {
      {"", ""},
      {"Hallo", "Hallo"},
      {"a\r\nb", "a\r\nb"},
      {"a\nb", "a\r\nb"},
      {"a\rb", "a\r\nb"},
      {"a\n\nb", "a\r\n\r\nb"},
      {"a\r\n\nb", "a\r\n\r\nb"},
      {".", ".."},
      {"a\r\n.\r\nQUIT\r\n", "a\r\n..\r\nQUIT\r\n"},
      {"a\n.\nrcpt to: x", "a\r\n..\r\nrcpt to: x"},
      {"..two", "...two"},
      {"a.b\r\n x.", "a.b\r\n x."},  // only a dot at the start of a line
      {"Grüße\nÄÖÜ ß €", "Grüße\r\nÄÖÜ ß €"},
  };
  for (const auto& c : cases) EXPECT_EQ(bodyForWire(c.body), c.wire) << c.body;
}

// Only subject and body vary; the server, sender and recipient stay fixed. The sender name holds a
// non-ASCII letter and the recipient name does not.
MailFields fields(std::string subject, std::string body) {
  return MailFields{"127.0.0.1", "Jörg Muster", "joerg@example.org", "Orvanek", "orvanek@example.net",
                    std::move(subject), std::move(body)};
}

TEST(MessageText, HeadersBlankLineBodyAndEndMark) {
  LocalZone zone(kBerlin);
  const std::string mailer = kMailer;
  // The header lines that follow Subject, ending in the blank line that separates the headers from
  // the body.
  const std::string declared =
      "Message-ID: <0123abcd@host.example.org>\r\nMIME-Version: 1.0\r\n"
      "Content-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: 8bit\r\n\r\n";
  struct Case {
    const char* name;
    MailFields f;
    std::string tail;  // everything after the To line
  };
  // After the body come a CRLF and then the ".\r\n" end mark. So the body "a\n" becomes "a\r\n",
  // then "\r\n", then ".\r\n". An empty subject still yields "Subject: " with its trailing space.
  const Case cases[] = {
      {"Plain", fields("Gruesse", "Hallo\r\nWelt"), "Subject: Gruesse\r\n" + declared + "Hallo\r\nWelt\r\n\r\n.\r\n"},
      {"Umlauts", fields("Grüße", "Grüße"), "Subject: =?UTF-8?B?R3LDvMOfZQ==?=\r\n" + declared + "Grüße\r\n\r\n.\r\n"},
      {"EmptySubjectAndBody", fields("", ""), "Subject: \r\n" + declared + "\r\n\r\n.\r\n"},
      {"DotLinesStuffed", fields("x", ".\r\n.x"), "Subject: x\r\n" + declared + "..\r\n..x\r\n\r\n.\r\n"},
      {"BodyEndingInLineEnd", fields("x", "a\n"), "Subject: x\r\n" + declared + "a\r\n\r\n\r\n.\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fixed moment and a fixed Message-ID make the whole text predictable; the Berlin zone gives
    // +0100 for this moment.
    const std::string text = messageText(c.f, 1709643789, "<0123abcd@host.example.org>");
    EXPECT_EQ(text, "From: =?UTF-8?B?SsO2cmcgTXVzdGVy?= <joerg@example.org>\r\n"
                    "Date: Tue, 05 Mar 2024 14:03:09 +0100\r\n"
                    "X-Mailer: " + mailer + "\r\n"
                    "To: Orvanek <orvanek@example.net>\r\n" + c.tail);
  }
}

TEST(MessageText, EachMessageGetsItsOwnRandomMessageId) {
  // 32 lowercase hex digits, then '@' and a host name.
  const std::regex form("<[0-9a-f]{32}@[A-Za-z0-9.-]+>");
  const std::string first = newMessageId();
  const std::string second = newMessageId();
  EXPECT_TRUE(std::regex_match(first, form)) << first;
  EXPECT_TRUE(std::regex_match(second, form)) << second;
  EXPECT_NE(first, second);
  // Without a Message-ID argument, messageText makes its own, and the header is still present.
  const std::string text = messageText(fields("x", "y"), 1709643789);
  EXPECT_NE(text.find("\r\nMessage-ID: <"), std::string::npos);
}

TEST(FieldWithLineBreak, NamesTheFirstFieldThatHoldsOne) {
  struct Case {
    // A pointer to member lets one loop put the value into any field of MailFields.
    std::string MailFields::*field;
    const char* value;
    std::optional<std::string> named;
  };
  const Case cases[] = {
      {&MailFields::server, "host\r\nRSET", "SMTP-Server"},
      {&MailFields::senderName, "a\nb", "Absender-Name"},
      {&MailFields::senderAddress, "a@b\r\nrcpt to: c@d", "Absender-Email"},
      {&MailFields::recipientName, "a\rb", "Empfänger-Name"},
      {&MailFields::recipientAddress, "x@y\n", "Empfänger-Email"},
      {&MailFields::subject, "Hi\r\nBcc: all@example.org", "Thema"},
      {&MailFields::body, "a\r\nb\nc", std::nullopt},  // the body is made safe, not refused
      {&MailFields::subject, "no break", std::nullopt},
  };
  for (const auto& c : cases) {
    // A fresh MailFields for each case, so only the field under test holds a line break.
    MailFields f = fields("s", "b");
    f.*c.field = c.value;
    EXPECT_EQ(fieldWithLineBreak(f), c.named) << c.value;
  }
}

}  // namespace
}  // namespace velmora::mail
