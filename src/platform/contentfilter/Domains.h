#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::contentfilter {

// A host name as WebKit's domain conditions want it: lower case ASCII, each label that is not ASCII
// in punycode ("bücher.de" becomes "xn--bcher-kva.de"). Nothing for a name that cannot be one (an
// empty label, a character no host name has, text that is not UTF-8).
std::optional<std::string> normalizeHost(std::string_view name);

// The sites a filter applies on, from `$domain=a.com|~b.com` or `a.com,~b.com##...`: included names
// (the rule applies on them and their subdomains) and excluded ones (it does not).
struct DomainSet {
  std::vector<std::string> included;
  std::vector<std::string> excluded;
  bool droppedIncluded = false;  // an included name that WebKit cannot express (such as "example.*")
  bool droppedExcluded = false;  // an excluded one
};

// Reads a list of names separated by separator; a name with a leading "~" is excluded.
void addDomains(DomainSet& set, std::string_view list, char separator);

// The condition WebKit takes: none, if-domain or unless-domain, never both.
struct DomainCondition {
  enum class Kind { None, IfDomain, UnlessDomain };
  Kind kind = Kind::None;
  std::vector<std::string> domains;  // "*example.com" for the name and its subdomains, "example.com" for it alone
};

// WebKit cannot say "on a.com but not on b.a.com". Such a rule keeps what it can without ever
// applying where the list excludes it: an included name with an excluded subdomain is kept for
// itself alone, one that an exclusion covers is left out. Nothing when no sound condition remains
// (every included name left out, or an exclusion that cannot be expressed).
std::optional<DomainCondition> resolveDomains(const DomainSet& set);

}  // namespace velmora::contentfilter
