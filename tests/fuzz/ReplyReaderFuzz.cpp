// Fuzzes the SMTP reply reader with the bytes a server may send. Real: the reader. Input: the first
// byte chooses how the rest is cut into arrivals; the rest is the server's byte stream.
//
// Invariants: the replies taken, each line followed by CR LF, and what stays pending give back
// exactly the bytes fed; no line holds CR LF; every line of a reply but the last continues it
// ("ddd-"), the last does not; no complete reply stays behind; and how the stream was cut into
// arrivals changes nothing.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "mail/ReplyReader.h"

namespace {

using velmora::mail::Reply;
using velmora::mail::ReplyReader;

bool continues(const std::string& line) {
  return line.size() >= 4 && line[0] >= '0' && line[0] <= '9' && line[1] >= '0' && line[1] <= '9' &&
         line[2] >= '0' && line[2] <= '9' && line[3] == '-';
}

void takeAll(ReplyReader& reader, std::vector<Reply>& replies, std::string& taken) {
  while (auto reply = reader.take()) {
    FUZZ_CHECK(!reply->lines.empty(), "a reply has at least one line");
    for (std::size_t i = 0; i < reply->lines.size(); ++i) {
      const std::string& line = reply->lines[i];
      FUZZ_CHECK(line.find("\r\n") == std::string::npos, "a line holds no CR LF");
      const bool last = i + 1 == reply->lines.size();
      FUZZ_CHECK(continues(line) != last, "only the last line of a reply ends it");
      taken += line;
      taken += "\r\n";
    }
    replies.push_back(std::move(*reply));
  }
  FUZZ_CHECK(!reader.hasCompleteReply(), "no complete reply stays behind");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t step = 1 + data[0] % 16;
  const std::string_view stream(reinterpret_cast<const char*>(data) + 1, size - 1);

  ReplyReader piecewise;
  std::vector<Reply> piecewiseReplies;
  std::string taken;
  for (std::size_t at = 0; at < stream.size(); at += step) {
    piecewise.feed(stream.substr(at, step));
    takeAll(piecewise, piecewiseReplies, taken);
  }
  FUZZ_CHECK(taken + piecewise.pending() == stream, "the reader neither loses nor adds bytes");
  FUZZ_CHECK(piecewise.empty() == piecewise.pending().empty(), "empty() agrees with pending()");

  ReplyReader whole;
  std::vector<Reply> wholeReplies;
  std::string takenAtOnce;
  whole.feed(stream);
  takeAll(whole, wholeReplies, takenAtOnce);
  FUZZ_CHECK(wholeReplies.size() == piecewiseReplies.size(), "arrivals do not change the replies");
  for (std::size_t i = 0; i < wholeReplies.size(); ++i)
    FUZZ_CHECK(wholeReplies[i].lines == piecewiseReplies[i].lines, "arrivals do not change the replies");
  FUZZ_CHECK(whole.pending() == piecewise.pending(), "arrivals do not change what stays pending");

  for (const auto& reply : wholeReplies) (void)reply.hasCode(reply.lines.front().substr(0, 3));
  whole.clear();
  FUZZ_CHECK(whole.empty(), "clear() empties the reader");
  return 0;
}
