#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velmora::contentfilter {

// A filter's address pattern as the regular expression that WebKit's url-filter takes, a subset of
// JavaScript's: no alternation, no counted repetition, no character class escapes, "^" only first
// and "$" only last, ASCII only. Each either gives the expression or the reason it cannot.
struct UrlFilter {
  std::string regex;   // empty when the pattern cannot be expressed
  std::string reason;  // why not, as counted in ConversionCounts::droppedBy

  explicit operator bool() const { return !regex.empty(); }
};

// An Adblock Plus address pattern: "||" anchors at a host and its subdomains, "|" at the start or
// end of the address, "*" is any text, "^" a separator (a character that is not a letter, a digit
// or one of "_-.%", or the end of the address); all else is literal. An empty pattern matches
// every address.
UrlFilter patternToUrlFilter(std::string_view pattern);

// A regular expression filter ("/ads?[0-9]+/" without its slashes), translated where WebKit's subset
// has the same meaning ("\d" becomes "[0-9]", "(?:" becomes "("), refused where it has not.
UrlFilter regexToUrlFilter(std::string_view regex);

// Every address on a site named as WebKit's domain conditions name it: "*example.com" the name and
// its subdomains, "example.com" the name alone (a name of normalizeHost's form).
std::string siteUrlFilter(std::string_view site);

// The host of a pattern that names one host and all of its addresses ("||example.com^"), in the form
// of normalizeHost; nothing for any other pattern.
std::optional<std::string> wholeHostOf(std::string_view pattern);

}  // namespace velmora::contentfilter
