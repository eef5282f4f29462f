#include "mail/ReplyReader.h"

namespace velmora::mail {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool continues(std::string_view line) {
  return line.size() >= 4 && isDigit(line[0]) && isDigit(line[1]) && isDigit(line[2]) && line[3] == '-';
}

}  // namespace

bool Reply::hasCode(std::string_view code) const {
  if (code.size() != 3 || lines.empty()) return false;
  for (std::size_t i = 0; i + 1 < lines.size(); ++i)
    if (lines[i].compare(0, 3, code) != 0) return false;
  const std::string& last = lines.back();
  return last.compare(0, 3, code) == 0 && (last.size() == 3 || last[3] == ' ');
}

std::size_t ReplyReader::completeLength() const {
  std::size_t start = 0;
  for (;;) {
    const auto end = pending_.find("\r\n", start);
    if (end == std::string::npos) return 0;
    const std::string_view line(pending_.data() + start, end - start);
    start = end + 2;
    if (!continues(line)) return start;
  }
}

bool ReplyReader::hasCompleteReply() const { return completeLength() != 0; }

std::optional<Reply> ReplyReader::take() {
  const std::size_t length = completeLength();
  if (length == 0) return std::nullopt;
  Reply reply;
  std::size_t start = 0;
  while (start < length) {
    const auto end = pending_.find("\r\n", start);
    reply.lines.push_back(pending_.substr(start, end - start));
    start = end + 2;
  }
  pending_.erase(0, length);
  return reply;
}

}  // namespace velmora::mail
