/*
 * Turns a mailto: link into a MailtoLink. The part before '?' and any 'to' fields give the
 * recipients, the first subject and body fields give the texts, and cc or bcc only mark that more
 * recipients exist. Each value is percent-decoded, made valid UTF-8 with U+FFFD for bad bytes,
 * then cleared of control characters: to one line for subject and addresses, or to CR LF lines for
 * the body.
 */
#include "mail/MailtoLink.h"

#include <cstdint>
#include <vector>

namespace velmora::mail {

namespace {

constexpr std::string_view kScheme = "mailto:";
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string lowerText(std::string_view text) {
  std::string out;
  for (char c : text) out += lower(c);
  return out;
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = lower(c);
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// "%XX" becomes its byte; a "%" without two hex digits stays as it is, and "+" is a plus sign.
std::string percentDecoded(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Two characters must follow the '%', so a '%' among the last two characters is copied
    // unchanged; '%4' at the end stays '%4'.
    if (text[i] == '%' && i + 2 < text.size()) {
      const int high = hexValue(text[i + 1]);
      const int low = hexValue(text[i + 2]);
      if (high >= 0 && low >= 0) {
        out += static_cast<char>(high * 16 + low);
        i += 2;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

// The length of the well-formed UTF-8 sequence at the start of the text, or 0.
std::size_t utf8SequenceLength(std::string_view text) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char first = byte(0);
  if (first < 0x80) return 1;
  std::size_t length = 0;
  std::uint32_t lowest = 0;
  // Lead bytes C0 and C1, and those above F4, could only start overlong or out-of-range sequences,
  // so they are rejected at once.
  if (first >= 0xC2 && first <= 0xDF) {
    length = 2;
    lowest = 0x80;
  } else if (first >= 0xE0 && first <= 0xEF) {
    length = 3;
    lowest = 0x800;
  } else if (first >= 0xF0 && first <= 0xF4) {
    length = 4;
    lowest = 0x10000;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  // The lead byte keeps only its payload bits: the mask is 0x1F for two bytes, 0x0F for three and
  // 0x07 for four.
  std::uint32_t code = first & (0xFF >> (length + 1));
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(i) & 0x3F);
  }
  // Overlong forms (such as E0 80 80, which codes 0, below 0x800), code points beyond U+10FFFF and
  // UTF-16 surrogates all count as malformed.
  if (code < lowest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

std::string validUtf8(std::string_view text) {
  std::string out;
  while (!text.empty()) {
    const std::size_t length = utf8SequenceLength(text);
    // Only one byte is replaced and skipped, so the bytes after a broken lead are tried again as
    // starts of their own.
    if (length == 0) {
      out += kReplacement;
      text.remove_prefix(1);
      continue;
    }
    out += text.substr(0, length);
    text.remove_prefix(length);
  }
  return out;
}

bool isControl(char c) { return static_cast<unsigned char>(c) < 0x20 || c == '\x7F'; }

// One line: every control character (line breaks included) becomes a blank.
std::string oneLine(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (isControl(c)) c = ' ';
  return out;
}

// Lines separated by CR LF, whichever line ends the link used; tabs stay, other control characters go.
std::string lines(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      out += "\r\n";
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else if (c == '\t' || !isControl(c)) {
      out += c;
    }
  }
  return out;
}

std::string decodedText(std::string_view raw) { return validUtf8(percentDecoded(raw)); }

// The addresses of a comma-separated list, each decoded and trimmed of blanks; empty ones skipped.
std::vector<std::string> addresses(std::string_view raw) {
  std::vector<std::string> found;
  const std::string decoded = oneLine(decodedText(raw));
  std::size_t start = 0;
  // The '<=' lets the piece after a trailing comma, or an empty text, be looked at; being blank,
  // it is then skipped.
  while (start <= decoded.size()) {
    std::size_t end = decoded.find(',', start);
    if (end == std::string::npos) end = decoded.size();
    std::string address = decoded.substr(start, end - start);
    const std::size_t first = address.find_first_not_of(' ');
    if (first != std::string::npos) found.push_back(address.substr(first, address.find_last_not_of(' ') - first + 1));
    start = end + 1;
  }
  return found;
}

}  // namespace

std::optional<MailtoLink> parseMailtoLink(std::string_view address) {
  // The scheme is matched without regard to case, so 'MAILTO:' is accepted too.
  if (address.size() < kScheme.size() || lowerText(address.substr(0, kScheme.size())) != kScheme) return std::nullopt;
  std::string_view rest = address.substr(kScheme.size());
  // A fragment is no part of the message.
  if (const std::size_t hash = rest.find('#'); hash != std::string_view::npos) rest = rest.substr(0, hash);
  const std::size_t question = rest.find('?');
  std::vector<std::string> recipients = addresses(rest.substr(0, question));
  MailtoLink link;
  bool haveSubject = false;
  bool haveBody = false;
  if (question != std::string_view::npos) {
    std::string_view query = rest.substr(question + 1);
    while (true) {
      const std::size_t amp = query.find('&');
      const std::string_view field = query.substr(0, amp);
      const std::size_t equals = field.find('=');
      // Field names are percent-decoded and lowered before comparing, so 'SUBJECT' matches as
      // well.
      const std::string name = lowerText(percentDecoded(field.substr(0, equals)));
      const std::string_view value = equals == std::string_view::npos ? std::string_view() : field.substr(equals + 1);
      // Only the first subject and the first body count and later ones are ignored, while every
      // 'to' field adds recipients.
      if (name == "subject" && !haveSubject) {
        link.subject = oneLine(decodedText(value));
        haveSubject = true;
      } else if (name == "body" && !haveBody) {
        link.body = lines(decodedText(value));
        haveBody = true;
      } else if (name == "to") {
        for (std::string& more : addresses(value)) recipients.push_back(std::move(more));
      } else if ((name == "cc" || name == "bcc") && !addresses(value).empty()) {
        link.moreRecipients = true;
      }
      if (amp == std::string_view::npos) break;
      query.remove_prefix(amp + 1);
    }
  }
  // Only the first recipient is filled in; with two or more, moreRecipients tells the caller that
  // the rest were dropped.
  if (!recipients.empty()) link.recipient = recipients.front();
  if (recipients.size() > 1) link.moreRecipients = true;
  return link;
}

}  // namespace velmora::mail
