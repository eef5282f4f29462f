// Fuzzes the message text sent after "data". Real: the text builder and the C library's local time.
// Input: eight bytes of the moment (little-endian seconds), then the fields separated by NUL bytes:
// server, sender name, sender address, recipient name, recipient address, subject, and the body,
// which takes the rest (NULs and all).
//
// Invariants for fields that pass the line-break check: every line ends with CR LF; no line before
// the end mark is a lone "."; the text ends with CR LF "." CR LF and has no other such mark; the
// headers are the fixed ones in their order, each folded or not, with no other line among them;
// the body comes back when its added dots are taken off. A field with a CR or LF is named by the
// check.

#include <algorithm>
#include <cstddef>
#include <ctime>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "mail/MessageText.h"

namespace {

using velmora::mail::MailFields;

// The fields from the input, the body last with whatever remains.
MailFields fieldsFrom(std::string_view rest) {
  MailFields f;
  std::string* fields[] = {&f.server, &f.senderName, &f.senderAddress, &f.recipientName,
                           &f.recipientAddress, &f.subject};
  for (std::string* field : fields) {
    const std::size_t nul = rest.find('\0');
    *field = std::string(rest.substr(0, nul));
    rest.remove_prefix(nul == std::string_view::npos ? rest.size() : nul + 1);
  }
  f.body = std::string(rest);
  return f;
}

std::vector<std::string_view> linesOf(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find("\r\n");
    FUZZ_CHECK(end != std::string_view::npos, "every line ends with CR LF");
    const std::string_view line = text.substr(0, end);
    FUZZ_CHECK(line.find_first_of("\r\n") == std::string_view::npos, "no bare CR or LF inside a line");
    lines.push_back(line);
    text.remove_prefix(end + 2);
  }
  return lines;
}

// The body lines as typed: each line end made CR LF, the added leading dot taken off.
std::string unstuffed(const std::vector<std::string_view>& lines, std::size_t from, std::size_t to) {
  std::string body;
  for (std::size_t i = from; i < to; ++i) {
    std::string_view line = lines[i];
    if (!line.empty() && line.front() == '.') {
      FUZZ_CHECK(line.size() >= 2 && line[1] == '.', "a body line that begins with a dot gets a second");
      line.remove_prefix(1);
    }
    body += line;
    if (i + 1 < to) body += "\r\n";
  }
  return body;
}

std::string normalisedLineEnds(std::string_view body) {
  std::string out;
  for (std::size_t i = 0; i < body.size(); ++i) {
    if (body[i] == '\r' || body[i] == '\n') {
      if (body[i] == '\r' && i + 1 < body.size() && body[i + 1] == '\n') ++i;
      out += "\r\n";
    } else {
      out += body[i];
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::int64_t seconds = 0;
  if (size > 0) std::memcpy(&seconds, data, std::min<std::size_t>(size, sizeof seconds));
  const std::size_t skip = std::min<std::size_t>(size, sizeof seconds);
  const MailFields f = fieldsFrom(std::string_view(reinterpret_cast<const char*>(data) + skip, size - skip));

  const auto offending = velmora::mail::fieldWithLineBreak(f);
  const bool clean = std::string_view(f.server + f.senderName + f.senderAddress + f.recipientName +
                                      f.recipientAddress + f.subject)
                         .find_first_of("\r\n") == std::string_view::npos;
  FUZZ_CHECK(clean == !offending.has_value(), "the line-break check names a field exactly when one has a break");
  if (!clean) return 0;

  const std::string text = velmora::mail::messageText(f, static_cast<std::time_t>(seconds), "<fuzz@velmora.invalid>");
  const auto lines = linesOf(text);
  FUZZ_CHECK(lines.back() == ".", "the text ends with CR LF . CR LF");
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) FUZZ_CHECK(lines[i] != ".", "no lone dot before the end");

  // The headers: each named once in this order; a header may be folded onto lines that begin with
  // a blank, and no other line stands among them, so nothing typed made a header of its own.
  static const std::string_view kHeaders[] = {"From",       "Date",         "X-Mailer",
                                              "To",         "Subject",      "Message-ID",
                                              "MIME-Version", "Content-Type", "Content-Transfer-Encoding"};
  std::size_t line = 0;
  for (std::string_view name : kHeaders) {
    FUZZ_CHECK(line < lines.size() && lines[line].substr(0, name.size() + 1) == std::string(name) + ":",
               "the headers in their order, each once");
    for (++line; line < lines.size() && !lines[line].empty() && (lines[line][0] == ' ' || lines[line][0] == '\t');)
      ++line;
  }
  FUZZ_CHECK(line + 3 <= lines.size() && lines[line].empty(), "a blank line after the headers");
  FUZZ_CHECK(lines[lines.size() - 2].empty(), "a blank line before the end mark");
  FUZZ_CHECK(unstuffed(lines, line + 1, lines.size() - 2) == normalisedLineEnds(f.body), "the body comes through");
  return 0;
}
