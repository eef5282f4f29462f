// Fuzzes the SMTP reply reader with the bytes a server may send. Real: the reader. Input: the first
// byte chooses how the rest is cut into arrivals; the rest is the server's byte stream.
//
// Invariants: every reply taken has lines, none holding CR LF; every line of a reply but the last
// continues it ("ddd-"), the last does not; the replies taken, each line followed by CR LF, are the
// start of the stream, and with what stays pending they give back exactly the bytes fed; no complete
// reply stays behind; how the stream was cut into arrivals changes no reply. A reader that bounds
// its input may refuse a reply beyond its bounds instead (it then takes nothing more); it never
// holds more than its bound, and the replies before the refusal are the same however the stream
// was cut.

#include <algorithm>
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

// Whether the reader refused this reply for passing its bounds; a reader without bounds never does.
template <typename R>
bool refused(const R& reply) {
  if constexpr (requires { reply.oversized; })
    return reply.oversized;
  else
    return false;
}

template <typename Reader>
void checkBound(const Reader& reader) {
  if constexpr (requires { Reader::kMaxBuffered; })
    FUZZ_CHECK(reader.pending().size() <= Reader::kMaxBuffered, "the reader holds no more than its bound");
}

bool continues(const std::string& line) {
  return line.size() >= 4 && line[0] >= '0' && line[0] <= '9' && line[1] >= '0' && line[1] <= '9' &&
         line[2] >= '0' && line[2] <= '9' && line[3] == '-';
}

struct Taking {
  ReplyReader reader;
  std::vector<Reply> replies;
  std::string taken;  // the replies' bytes, as they came
  bool refusal = false;

  void takeAll() {
    checkBound(reader);
    while (!refusal) {
      auto reply = reader.take();
      if (!reply) break;
      if (refused(*reply)) {
        refusal = true;
        break;
      }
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
    if (!refusal) FUZZ_CHECK(!reader.hasCompleteReply(), "no complete reply stays behind");
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t step = 1 + data[0] % 16;
  const std::string_view stream(reinterpret_cast<const char*>(data) + 1, size - 1);

  Taking piecewise;
  for (std::size_t at = 0; at < stream.size() && !piecewise.refusal; at += step) {
    piecewise.reader.feed(stream.substr(at, step));
    piecewise.takeAll();
  }
  Taking whole;
  whole.reader.feed(stream);
  whole.takeAll();

  for (const Taking* t : {&piecewise, &whole}) {
    FUZZ_CHECK(stream.substr(0, t->taken.size()) == t->taken, "the replies taken are the start of the stream");
    if (!t->refusal) {
      FUZZ_CHECK(t->taken + t->reader.pending() == stream, "the reader neither loses nor adds bytes");
      FUZZ_CHECK(t->reader.empty() == t->reader.pending().empty(), "empty() agrees with pending()");
    }
  }
  const std::size_t common = std::min(piecewise.replies.size(), whole.replies.size());
  if (!piecewise.refusal && !whole.refusal) {
    FUZZ_CHECK(piecewise.replies.size() == whole.replies.size(), "arrivals do not change the replies");
    FUZZ_CHECK(piecewise.reader.pending() == whole.reader.pending(), "arrivals do not change what stays pending");
  }
  for (std::size_t i = 0; i < common; ++i)
    FUZZ_CHECK(piecewise.replies[i].lines == whole.replies[i].lines, "arrivals do not change the replies");

  whole.reader.clear();
  FUZZ_CHECK(whole.reader.empty() && !whole.reader.hasCompleteReply(), "clear() empties the reader");
  return 0;
}
