#pragma once

// Converts a filter list in the Adblock Plus syntax (EasyList, EasyPrivacy) into WebKit's content
// blocker rules, the JSON that WebKitUserContentFilterStore compiles. Pure code: no toolkit, no I/O.
//
// What WebKit cannot express is left out and counted by reason, so that the caller can say in its
// log how much of a list is not applied. A dropped rule only ever blocks or hides less than the list
// asks; it never blocks more.

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::contentfilter {

struct ConversionCounts {
  std::size_t rules = 0;                         // WebKit rules written, over all parts
  std::size_t dropped = 0;                       // filter lines that cannot be expressed
  std::map<std::string, std::size_t> droppedBy;  // by reason: "scriptlet", "procedural", "redirect", "csp", "regex", ...
};

struct ConvertedList {
  std::vector<std::string> parts;  // each a JSON array of WebKit content-blocker rules, at most maxRulesPerPart rules
  ConversionCounts counts;
};

// WebKit refuses a rule list with more rules than this.
inline constexpr std::size_t webKitRuleLimit = 150000;

struct ConversionOptions {
  std::size_t maxRulesPerPart = webKitRuleLimit;
  // Hiding rules that name no site they apply on ("##.ad", "~example.com##.ad"). WebKit adds them
  // as one style sheet to every page, whatever it shows; without them they are counted as left out
  // under "generic-hiding".
  bool genericHiding = true;
};

// Each exception lands in the same part as, and after, every rule it may undo, so a list that has
// to be split repeats its exceptions in each part. A list without any rule gives no part.
ConvertedList convertFilterList(std::string_view abpText, const ConversionOptions& options);
ConvertedList convertFilterList(std::string_view abpText, std::size_t maxRulesPerPart = webKitRuleLimit);

}  // namespace velmora::contentfilter
