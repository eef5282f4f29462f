// Fuzzes the filter list converter. Real: the converter. Input: the first byte chooses the most
// rules a part may hold (1 to 32, so that splitting is exercised, or WebKit's limit) and whether
// hiding rules that name no site are kept; the rest is the filter list.
//
// Invariants: every part is one valid JSON array of rule objects, within the limit; every address
// filter is printable ASCII, as WebKit requires; a hiding rule names its sites in its address filter,
// never in a site condition, and without generic hiding names them at all; the counts agree with
// what was written and with their reasons and with the list's lines.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/FuzzCheck.h"
#include "platform/contentfilter/FilterListConverter.h"
#include "platform/contentfilter/JsonCheck.h"

using velmora::contentfilter::testing::JsonCheck;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t limit = data[0] < 224 ? data[0] % 32 + 1 : velmora::contentfilter::webKitRuleLimit;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  const bool genericHiding = (data[0] >> 5) % 2 == 0;
  const auto list = velmora::contentfilter::convertFilterList(
      text, velmora::contentfilter::ConversionOptions{.maxRulesPerPart = limit, .genericHiding = genericHiding});

  std::size_t rules = 0;
  for (const auto& part : list.parts) {
    const auto members = JsonCheck::arrayMembers(part);
    FUZZ_CHECK(members.has_value(), "each part is one JSON array");
    FUZZ_CHECK(!members->empty() && members->size() <= limit, "each part holds rules, within the limit");
    for (const auto rule : *members) {
      FUZZ_CHECK(rule.starts_with("{\"trigger\":{\"url-filter\":\""), "each rule is an object with an address filter");
      const auto filter = JsonCheck::stringMember(rule, "url-filter");
      FUZZ_CHECK(filter && !filter->empty(), "the address filter is not empty");
      for (const char c : *filter)
        FUZZ_CHECK(c >= 0x20 && c < 0x7F, "the address filter is printable ASCII");
      if (rule.find("\"css-display-none\"") != std::string_view::npos) {
        FUZZ_CHECK(rule.find("\"if-domain\":") == std::string_view::npos, "a hiding rule names its sites in its address");
        FUZZ_CHECK(genericHiding || *filter != ".*", "without generic hiding each hiding rule names its sites");
      }
    }
    rules += members->size();
  }
  FUZZ_CHECK(rules == list.counts.rules, "the count of rules is what the parts hold");
  std::size_t dropped = 0;
  for (const auto& [reason, count] : list.counts.droppedBy) dropped += count;
  FUZZ_CHECK(dropped == list.counts.dropped, "the reasons add up to the filters dropped");
  FUZZ_CHECK(list.counts.dropped <= static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1,
             "no more filters are dropped than the list has lines");
  return 0;
}
