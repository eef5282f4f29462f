#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::mail {

// One SMTP reply: its lines without their CR LF.
struct Reply {
  std::vector<std::string> lines;
  // Set for a line or a reply beyond the reader's bounds; such a reply carries no code.
  bool oversized = false;

  // Whether every line carries the code: "ddd-" on the continuation lines, "ddd" alone or "ddd "
  // on the last one.
  bool hasCode(std::string_view code) const;
};

// Collects the bytes that arrive from the server and cuts them into SMTP replies. A reply is
// complete with the CR LF of its last line; lines of the form "ddd-..." continue it, and any other
// line ends it, so garbage also makes a complete (wrong) reply rather than a wait without end.
//
// Input from the server is bounded: a line longer than kMaxLineLength or a reply longer than
// kMaxReplyLength is an oversized reply as soon as its bytes pass the bound, without waiting for
// its end, and what comes after it is not kept. The reader never holds more than kMaxBuffered
// bytes, and each byte is looked at once however the data is split into arrivals.
class ReplyReader {
 public:
  // RFC 5321 allows reply lines of 512 octets with their CR LF; servers that pass that a little are
  // still understood.
  static constexpr std::size_t kMaxLineLength = 1000;
  // Many continuation lines of a well-behaved server still fit several times over.
  static constexpr std::size_t kMaxReplyLength = 8 * 1024;
  // One whole reply and the start of the next.
  static constexpr std::size_t kMaxBuffered = kMaxReplyLength + kMaxLineLength;

  void feed(std::string_view bytes);
  // Takes the next complete reply out of the data received, leaving what follows it. After an
  // oversized one, every take gives an oversized reply until clear().
  std::optional<Reply> take();
  // Whether take() has a reply to give.
  bool hasCompleteReply() const { return !ends_.empty() || oversized_; }
  bool empty() const { return buffer_.empty() && !oversized_; }
  void clear();
  // The bytes held: the replies not taken yet and the start of the next one.
  const std::string& pending() const { return buffer_; }

 private:
  // Finds the line ends in the bytes not looked at yet.
  void scan();
  void overflow();

  std::string buffer_;
  std::size_t scanned_ = 0;     // bytes of buffer_ already looked at
  std::size_t lineStart_ = 0;   // where the line being read begins
  std::size_t replyStart_ = 0;  // where the reply being read begins
  std::deque<std::size_t> ends_;  // where each complete reply not taken yet ends
  bool oversized_ = false;
};

}  // namespace velmora::mail
