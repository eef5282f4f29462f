#include "mail/ReplyReader.h"

#include <cstring>

namespace velmora::mail {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool continues(std::string_view line) {
  return line.size() >= 4 && isDigit(line[0]) && isDigit(line[1]) && isDigit(line[2]) && line[3] == '-';
}

}  // namespace

bool Reply::hasCode(std::string_view code) const {
  if (oversized || code.size() != 3 || lines.empty()) return false;
  for (std::size_t i = 0; i + 1 < lines.size(); ++i)
    if (lines[i].compare(0, 3, code) != 0) return false;
  const std::string& last = lines.back();
  return last.compare(0, 3, code) == 0 && (last.size() == 3 || last[3] == ' ');
}

void ReplyReader::feed(std::string_view bytes) {
  if (oversized_) return;
  const std::size_t room = kMaxBuffered - buffer_.size();
  buffer_.append(bytes.substr(0, room));
  scan();
  // More than the reader holds: only a reply beyond the bounds, or replies nobody asked for, do that.
  if (!oversized_ && bytes.size() > room) overflow();
}

void ReplyReader::scan() {
  const char* data = buffer_.data();
  while (scanned_ < buffer_.size()) {
    const void* found = std::memchr(data + scanned_, '\n', buffer_.size() - scanned_);
    if (found == nullptr) {
      scanned_ = buffer_.size();
      break;
    }
    const std::size_t lf = static_cast<std::size_t>(static_cast<const char*>(found) - data);
    scanned_ = lf + 1;
    // A bare line feed does not end a line.
    if (lf == lineStart_ || data[lf - 1] != '\r') continue;
    const std::size_t end = lf + 1;
    if (end - lineStart_ > kMaxLineLength || end - replyStart_ > kMaxReplyLength) return overflow();
    const std::string_view line(data + lineStart_, lf - 1 - lineStart_);
    lineStart_ = end;
    if (!continues(line)) {
      ends_.push_back(end);
      replyStart_ = end;
    }
  }
  // A line or reply that has passed its bound already needs no end to be refused.
  if (buffer_.size() - lineStart_ > kMaxLineLength || buffer_.size() - replyStart_ > kMaxReplyLength) overflow();
}

void ReplyReader::overflow() {
  // The complete replies before it stay; nothing after them is kept.
  oversized_ = true;
  buffer_.resize(ends_.empty() ? 0 : ends_.back());
  scanned_ = lineStart_ = replyStart_ = buffer_.size();
}

std::optional<Reply> ReplyReader::take() {
  if (ends_.empty()) {
    if (!oversized_) return std::nullopt;
    Reply reply;
    reply.oversized = true;
    return reply;
  }
  const std::size_t length = ends_.front();
  ends_.pop_front();
  Reply reply;
  for (std::size_t start = 0; start < length;) {
    const auto end = buffer_.find("\r\n", start);
    reply.lines.push_back(buffer_.substr(start, end - start));
    start = end + 2;
  }
  buffer_.erase(0, length);
  scanned_ -= length;
  lineStart_ -= length;
  replyStart_ -= length;
  for (auto& end : ends_) end -= length;
  return reply;
}

void ReplyReader::clear() {
  buffer_.clear();
  ends_.clear();
  scanned_ = lineStart_ = replyStart_ = 0;
  oversized_ = false;
}

}  // namespace velmora::mail
