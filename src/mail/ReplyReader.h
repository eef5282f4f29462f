#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::mail {

// One SMTP reply: its lines without their CR LF.
struct Reply {
  std::vector<std::string> lines;

  // Whether every line carries the code: "ddd-" on the continuation lines, "ddd" alone or "ddd "
  // on the last one.
  bool hasCode(std::string_view code) const;
};

// Collects the bytes that arrive from the server and cuts them into SMTP replies. A reply is
// complete with the CR LF of its last line; lines of the form "ddd-..." continue it, and any other
// line ends it, so garbage also makes a complete (wrong) reply rather than a wait without end.
class ReplyReader {
 public:
  void feed(std::string_view bytes) { pending_.append(bytes); }
  // Takes the next complete reply out of the data received, leaving what follows it.
  std::optional<Reply> take();
  bool hasCompleteReply() const;
  bool empty() const { return pending_.empty(); }
  void clear() { pending_.clear(); }
  const std::string& pending() const { return pending_; }

 private:
  // The length of the first complete reply, or 0 when none is complete yet.
  std::size_t completeLength() const;
  std::string pending_;
};

}  // namespace velmora::mail
