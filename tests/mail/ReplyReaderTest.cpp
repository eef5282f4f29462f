// The reply reader alone: bytes go in as they would arrive, replies come out. Nothing is faked.

#include <gtest/gtest.h>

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

std::string joined(const Reply& r) {
  std::string s;
  for (const auto& line : r.lines) s += (s.empty() ? "" : "|") + line;
  return s;
}

class ReplyReaderCases : public ::testing::TestWithParam<ReaderCase> {};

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

struct CodeCase {
  std::vector<std::string> lines;
  const char* code;
  bool has;
};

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
