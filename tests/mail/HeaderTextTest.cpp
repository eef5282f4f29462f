// Header lines of the message text, alone: plain ASCII kept as typed, everything else as
// encoded-words, folded. Nothing is faked; tests/mail/MailOverTcpTest.cpp reads the same headers
// back through Python's email parser.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mail/HeaderText.h"

namespace velmora::mail {
namespace {

// Splits a field at each CR LF, dropping the CR LF itself; "A\r\n B\r\n" gives {"A", " B"}. start
// equals the size only when the last CR LF closes the text, so any trailing bytes fail the check.
std::vector<std::string> linesOf(const std::string& field) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = field.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(field.substr(start, end - start));
  EXPECT_EQ(start, field.size()) << "the field does not end with CR LF";
  return lines;
}

// A small decoder that stops at the first '='. Each character adds 6 bits, and whenever 8 or more
// are pending the top 8 become one byte, so 4 characters (24 bits) give 3 bytes. Old bits are
// never cleared, but each byte is masked to its low 8.
std::string fromBase64(const std::string& text) {
  static const std::string kDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  unsigned bits = 0;
  int count = 0;
  for (char c : text) {
    if (c == '=') break;
    bits = bits << 6 | static_cast<unsigned>(kDigits.find(c));
    if ((count += 6) >= 8) out += static_cast<char>(bits >> (count -= 8) & 0xFF);
  }
  return out;
}

bool startsInsideASequence(const std::string& bytes) {
  // A byte of the form 10xxxxxx continues a UTF-8 sequence, so a chunk that starts with one means
  // a character was split between two encoded-words; an empty chunk counts as not cut.
  return !bytes.empty() && (static_cast<unsigned char>(bytes.front()) & 0xC0) == 0x80;
}

// Checks the rules every field keeps and gives back the text a reader decodes from it.
std::string checkedValue(const std::string& field, const std::string& name) {
  const std::vector<std::string> lines = linesOf(field);
  EXPECT_FALSE(lines.empty());
  std::string decoded;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    EXPECT_LE(line.size(), 78u) << line;
    // Only printable ASCII is allowed, so tabs and control characters also fail here.
    for (unsigned char c : line) EXPECT_TRUE(c >= 0x20 && c < 0x7F) << line;
    if (i > 0) {
      EXPECT_EQ(line.front(), ' ') << "a continuation line begins with a blank";
    }
  }
  std::string unfolded;
  // Unfolding only removes the CR LF pairs and keeps each continuation's leading blank, so a plain
  // text folded before its own blanks comes back unchanged.
  for (const auto& line : lines) unfolded += line;
  EXPECT_EQ(unfolded.rfind(name + ": ", 0), 0u) << unfolded;
  std::string value = unfolded.substr(name.size() + 2);
  if (value.rfind("=?", 0) != 0) return value;  // plain text
  // Encoded-words separated by single blanks, each at most 75 characters and holding whole
  // UTF-8 sequences.
  std::size_t pos = 0;
  while (pos < value.size() && value.compare(pos, 10, "=?UTF-8?B?") == 0) {
    const std::size_t end = value.find("?=", pos + 10);
    EXPECT_NE(end, std::string::npos);
    // Each encoded-word takes 12 characters for "=?UTF-8?B?" and "?=", which leaves 63 for base64,
    // or at most 45 bytes per word.
    EXPECT_LE(end + 2 - pos, 75u);
    const std::string chunk = fromBase64(value.substr(pos + 10, end - pos - 10));
    EXPECT_FALSE(startsInsideASequence(chunk)) << "a UTF-8 sequence was cut";
    decoded += chunk;
    pos = end + 2;
    // One blank between encoded-words belongs to the folding, not to the text, so it is skipped.
    // After the last word of a mailbox field, this leaves "<address>" with no blank before it.
    if (pos < value.size() && value[pos] == ' ') ++pos;
  }
  return decoded + value.substr(pos);
}

TEST(HeaderText, PlainAsciiKeepsItsExactText) {
  struct Case {
    std::string field;
    std::string expected;
  };
  const Case cases[] = {
      {unstructuredHeader("Subject", "Hallo Welt"), "Subject: Hallo Welt\r\n"},
      {unstructuredHeader("Subject", ""), "Subject: \r\n"},
      {unstructuredHeader("Subject", "  two  blanks\tand a tab "), "Subject:   two  blanks\tand a tab \r\n"},
      {mailboxHeader("From", "Jo", "jo@example.org"), "From: Jo <jo@example.org>\r\n"},
      {mailboxHeader("To", "", ""), "To:  <>\r\n"},
      {mailboxHeader("To", "Muster, Max", "max@example.org"), "To: Muster, Max <max@example.org>\r\n"},
      {unstructuredHeader("Subject", "Grüße"), "Subject: =?UTF-8?B?R3LDvMOfZQ==?=\r\n"},
      {mailboxHeader("From", "Jörg", "j@example.org"), "From: =?UTF-8?B?SsO2cmc=?= <j@example.org>\r\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.field, c.expected);
}

TEST(HeaderText, EveryFieldIsAsciiFoldedAt78AndDecodesToTheTypedText) {
  const std::string longAscii =
      "A plain subject that is long enough to be folded before one of its blanks, twice over in fact, "
      "because it goes on and on";
  // The 1200-x row and the bell row can pass the 78-character and printable-ASCII checks only if
  // the header goes out as encoded-words.
  const std::string cases[] = {
      "Grüße aus Köln",
      "€",
      "Ein Lächeln 😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀 und mehr",
      "ÄÖÜ äöü ß € — ein Betreff, der lang genug ist, um über mehrere Zeilen gefaltet zu werden, sicher",
      longAscii,
      "ASCII with =?UTF-8?B?SGk=?= inside",
      "=?",
      std::string(1200, 'x'),  // no blank to fold at and past the line limit
      "bell\a",
  };
  for (const auto& text : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(checkedValue(unstructuredHeader("Subject", text), "Subject"), text);
  }
  // A long plain text is only folded: unfolding gives back its exact characters.
  EXPECT_GT(linesOf(unstructuredHeader("Subject", longAscii)).size(), 1u);
  EXPECT_EQ(checkedValue(unstructuredHeader("Subject", longAscii), "Subject"), longAscii);
}

TEST(HeaderText, AnEncodedDisplayNameKeepsItsAddressAfterIt) {
  // The second name is 83 bytes (40 + 3 for the euro sign + 40), more than the 45 one word holds,
  // so it needs at least two words, and the split must not cut the euro sign.
  for (const std::string& name : {std::string("Jörg Müller"), std::string(40, 'x') + "€" + std::string(40, 'y')}) {
    SCOPED_TRACE(name);
    const std::string value = checkedValue(mailboxHeader("From", name, "joerg@example.org"), "From");
    EXPECT_EQ(value, name + "<joerg@example.org>");
  }
}

}  // namespace
}  // namespace velmora::mail
