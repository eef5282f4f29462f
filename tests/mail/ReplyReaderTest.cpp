// The reply reader alone: bytes go in as they would arrive, replies come out. Nothing is faked.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "mail/ReplyReader.h"

namespace velmora::mail {
namespace {

struct ReaderCase {
  const char* name;
  std::vector<std::string> arrivals;
  // After all arrivals: the replies taken in order, as their lines joined by "|".
  std::vector<std::string> replies;
  std::string left;  // what stays for a later wait
};

// Joins the lines with "|" between them and none in front. A reply made of one empty line gives
// "".
std::string joined(const Reply& r) {
  std::string s;
  for (const auto& line : r.lines) s += (s.empty() ? "" : "|") + line;
  return s;
}

class ReplyReaderCases : public ::testing::TestWithParam<ReaderCase> {};

// Every arrival is fed before any take. So data split across arrivals must be held until its line
// is complete, and once all whole replies are taken, none remains.
TEST_P(ReplyReaderCases, CutsTheDataIntoReplies) {
  const auto& c = GetParam();
  ReplyReader reader;
  for (const auto& a : c.arrivals) reader.feed(a);
  std::vector<std::string> got;
  while (auto r = reader.take()) got.push_back(joined(*r));
  EXPECT_EQ(got, c.replies);
  EXPECT_EQ(reader.pending(), c.left);
  EXPECT_FALSE(reader.hasCompleteReply());
}

// Only CRLF ends a line; a bare LF stays pending. A '-' after the code carries the reply on to the
// next line, so a reply without its last line waits. A line that does not start with a code, or an
// empty line, is still a reply of its own.
const ReaderCase kReaderCases[] = {
    {"OneLine", {"220 ready\r\n"}, {"220 ready"}, ""},
    {"CodeAlone", {"250\r\n"}, {"250"}, ""},
    {"SplitAfterTwoCharacters", {"22", "0 ready\r\n"}, {"220 ready"}, ""},
    {"SplitInsideTheLineEnd", {"220 ready\r", "\n"}, {"220 ready"}, ""},
    {"TwoRepliesInOneArrival", {"250 ok\r\n354 go on\r\n"}, {"250 ok", "354 go on"}, ""},
    {"MultiLine", {"250-first\r\n250-second\r\n250 last\r\n"}, {"250-first|250-second|250 last"}, ""},
    {"MultiLineOverArrivals", {"250-first\r\n", "250-sec", "ond\r\n250 last\r\n"}, {"250-first|250-second|250 last"}, ""},
    {"UnfinishedMultiLineWaits", {"250-first\r\n250-second\r\n"}, {}, "250-first\r\n250-second\r\n"},
    {"NoLineEndYet", {"220 ready"}, {}, "220 ready"},
    {"BareLineFeedDoesNotEndALine", {"220 ready\n"}, {}, "220 ready\n"},
    {"GarbageLineIsAReplyOfItsOwn", {"hello there\r\n"}, {"hello there"}, ""},
    {"EmptyLineIsAReplyOfItsOwn", {"\r\n220 x\r\n"}, {"", "220 x"}, ""},
    {"RestStaysForTheNextWait", {"221 bye\r\n25"}, {"221 bye"}, "25"},
};

INSTANTIATE_TEST_SUITE_P(Replies, ReplyReaderCases, ::testing::ValuesIn(kReaderCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct BoundCase {
  const char* name;
  std::vector<std::string> arrivals;
  bool byteByByte;  // each arrival fed one octet at a time
  std::vector<std::string> replies;  // the whole replies taken before the end
  bool oversized;  // whether the end is an oversized reply
};

std::string repeated(const std::string& piece, std::size_t times) {
  std::string s;
  for (std::size_t i = 0; i < times; ++i) s += piece;
  return s;
}

TEST(ReplyReaderBounds, ALineOrReplyPastItsBoundIsAWrongReplyAndTheBufferStaysBounded) {
  // "250 " plus kMaxLineLength - 6 x's is kMaxLineLength - 2 octets; with CRLF the line is exactly
  // kMaxLineLength octets. So the bound counts the line end, and one more x is refused. The
  // continuation lines are 100 octets each, 10000 in all. "250 ok\r\n" is 8 octets, so
  // kMaxBuffered / 8 whole replies fit before the flood turns oversized.
  const std::string limitLine = "250 " + std::string(ReplyReader::kMaxLineLength - 6, 'x');
  const BoundCase cases[] = {
      {"LineAtTheLimit", {limitLine + "\r\n"}, false, {limitLine}, false},
      {"LineOneOctetPastTheLimit", {limitLine + "x\r\n"}, false, {}, true},
      {"LineThatNeverEnds", {std::string(50000, 'x')}, false, {}, true},
      {"LineThatNeverEndsOctetByOctet", {std::string(5000, 'x')}, true, {}, true},
      {"ContinuationLinesPastTheReplyLimit", {repeated("250-" + std::string(94, 'y') + "\r\n", 100)}, false, {}, true},
      {"ContinuationLinesOctetByOctet", {repeated("250-" + std::string(94, 'y') + "\r\n", 100)}, true, {}, true},
      {"AReplyBeforeAFloodStaysWhole", {"220 ok\r\n" + std::string(100000, 'z')}, false, {"220 ok"}, true},
      {"RepliesNobodyAskedFor", {repeated("250 ok\r\n", 3000)}, false,
       std::vector<std::string>((ReplyReader::kMaxBuffered) / 8, "250 ok"), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ReplyReader reader;
    std::size_t largest = 0;
    for (const auto& a : c.arrivals) {
      // The pending size is measured after every feed, so the bound must hold at each step,
      // whether data comes whole or one octet at a time.
      if (!c.byteByByte) {
        reader.feed(a);
        largest = std::max(largest, reader.pending().size());
        continue;
      }
      for (char octet : a) {
        reader.feed(std::string_view(&octet, 1));
        largest = std::max(largest, reader.pending().size());
      }
    }
    EXPECT_LE(largest, ReplyReader::kMaxBuffered);
    std::vector<std::string> got;
    std::optional<Reply> r;
    while ((r = reader.take()) && !r->oversized) got.push_back(joined(*r));
    EXPECT_EQ(got, c.replies);
    EXPECT_EQ(r.has_value() && r->oversized, c.oversized);
    if (c.oversized) {
      // An oversized reply matches no code.
      EXPECT_FALSE(r->hasCode("250"));
      // It stays a wrong reply until the reader starts afresh.
      reader.feed("220 ok\r\n");
      EXPECT_TRUE(reader.take()->oversized);
      reader.clear();
      reader.feed("220 ok\r\n");
      EXPECT_EQ(joined(*reader.take()), "220 ok");
    }
  }
}

// A line that passes the bound is refused as soon as its octets pass it, without waiting for its end.
TEST(ReplyReaderBounds, AnOverlongLineIsRefusedAsItsOctetsPassTheBound) {
  ReplyReader reader;
  // kMaxLineLength octets with no line end are still held as pending data. The next octet alone
  // produces a complete, oversized reply.
  reader.feed(std::string(ReplyReader::kMaxLineLength, 'x'));
  EXPECT_FALSE(reader.hasCompleteReply());
  reader.feed("x");
  EXPECT_TRUE(reader.hasCompleteReply());
}

struct CodeCase {
  std::vector<std::string> lines;
  const char* code;
  bool has;
};

// Every line must start with the code, and the code must be exactly three characters long. "2500
// ok" does not match 250, and a reply whose lines mix codes matches neither code. "hello" does not
// match "hel", and an empty line matches nothing.
TEST(ReplyCode, EveryLineMustCarryTheCode) {
  const CodeCase cases[] = {
      {{"250 ok"}, "250", true},
      {{"250"}, "250", true},
      {{"250-a", "250 b"}, "250", true},
      {{"250 ok"}, "251", false},
      {{"2500 ok"}, "250", false},  // four digits are not the code 250
      {{"250-a", "251 b"}, "250", false},
      {{"250-a", "251 b"}, "251", false},
      {{"25"}, "25", false},  // a code has three characters
      {{"hello"}, "hel", false},
      {{""}, "250", false},
  };
  for (const auto& c : cases) {
    Reply r{c.lines};
    EXPECT_EQ(r.hasCode(c.code), c.has) << c.lines.front() << " / " << c.code;
  }
}

}  // namespace
}  // namespace velmora::mail
