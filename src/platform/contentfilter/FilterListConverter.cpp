#include "platform/contentfilter/FilterListConverter.h"

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "platform/contentfilter/Domains.h"
#include "platform/contentfilter/JsonText.h"
#include "platform/contentfilter/UrlFilter.h"

namespace velmora::contentfilter {

namespace {

// WebKit's resource types, as bits.
enum Type : unsigned {
  Script = 1u << 0,
  Image = 1u << 1,
  StyleSheet = 1u << 2,
  Raw = 1u << 3,
  Fetch = 1u << 4,
  Document = 1u << 5,
  Font = 1u << 6,
  Media = 1u << 7,
  Ping = 1u << 8,
  WebSocket = 1u << 9,
  Other = 1u << 10,
  Popup = 1u << 11,
};
constexpr std::pair<Type, std::string_view> typeNames[] = {
    {Script, "script"}, {Image, "image"}, {StyleSheet, "style-sheet"}, {Raw, "raw"},         {Fetch, "fetch"},
    {Document, "document"}, {Font, "font"}, {Media, "media"},       {Ping, "ping"}, {WebSocket, "websocket"},
    {Other, "other"},   {Popup, "popup"},
};
// What a filter without a type, or with only excluded types, applies to: every request, but no popup.
constexpr unsigned anyRequest = (Popup - 1);

// The filter's own type names. A subdocument is a frame's document; the part's last network rule
// keeps the top frame's document from ever being blocked, as a filter list means.
const std::unordered_map<std::string_view, unsigned>& filterTypes() {
  static const std::unordered_map<std::string_view, unsigned> types = {
      {"script", Script},     {"image", Image},         {"stylesheet", StyleSheet}, {"css", StyleSheet},
      {"xmlhttprequest", Raw | Fetch}, {"xhr", Raw | Fetch}, {"subdocument", Document}, {"frame", Document},
      {"font", Font},         {"media", Media},         {"popup", Popup},           {"object", Other},
      {"ping", Ping},         {"beacon", Ping},         {"websocket", WebSocket},   {"other", Other},
  };
  return types;
}

struct Trigger {
  std::string urlFilter = ".*";
  bool caseSensitive = false;
  unsigned types = 0;  // 0: any
  std::string_view loadType;
  std::string_view loadContext;
  DomainCondition domains;
  std::string ifTopUrl;
};

void appendList(std::string& out, std::string_view key, const std::vector<std::string>& items) {
  out += ",\"";
  out += key;
  out += "\":[";
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i) out += ',';
    appendJsonString(out, items[i]);
  }
  out += ']';
}

std::string ruleJson(const Trigger& trigger, std::string_view action, std::string_view selector = {}) {
  std::string out = "{\"trigger\":{\"url-filter\":";
  appendJsonString(out, trigger.urlFilter);
  if (trigger.caseSensitive) out += ",\"url-filter-is-case-sensitive\":true";
  if (trigger.types) {
    std::vector<std::string> names;
    for (const auto& [bit, name] : typeNames)
      if (trigger.types & bit) names.emplace_back(name);
    appendList(out, "resource-type", names);
  }
  if (!trigger.loadType.empty()) appendList(out, "load-type", {std::string(trigger.loadType)});
  if (!trigger.loadContext.empty()) appendList(out, "load-context", {std::string(trigger.loadContext)});
  if (trigger.domains.kind == DomainCondition::Kind::IfDomain) appendList(out, "if-domain", trigger.domains.domains);
  if (trigger.domains.kind == DomainCondition::Kind::UnlessDomain)
    appendList(out, "unless-domain", trigger.domains.domains);
  if (!trigger.ifTopUrl.empty()) appendList(out, "if-top-url", {trigger.ifTopUrl});
  out += "},\"action\":{\"type\":";
  appendJsonString(out, action);
  if (!selector.empty()) {
    out += ",\"selector\":";
    appendJsonString(out, selector);
  }
  out += "}}";
  return out;
}

std::string_view trim(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

std::string lowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
  return out;
}

bool isOptionNameCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '~';
}

// Where a filter's options begin: the last "$" that is followed by an option's name. Addresses and
// regular expressions may hold a "$" of their own.
std::size_t optionsStart(std::string_view text) {
  for (std::size_t at = text.rfind('$'); at != std::string_view::npos; at = text.rfind('$', at - 1)) {
    std::size_t end = at + 1;
    while (end < text.size() && isOptionNameCharacter(text[end])) ++end;
    if (end > at + 1 && (end == text.size() || text[end] == ',' || text[end] == '=')) return at;
    if (at == 0) break;
  }
  return std::string_view::npos;
}

// The markers between a cosmetic filter's sites and its body, longest first where one begins
// another. "@" marks an exception.
constexpr std::string_view cosmeticMarkers[] = {"#@$?#", "#@%#", "#@$#", "#@?#", "#@#", "#$?#", "#%#",
                                                "#$#",   "#?#",  "##"};

// Selector syntax of other blockers that runs script, which WebKit's style sheets do not know.
constexpr std::string_view proceduralSelectors[] = {
    ":-abp-",        ":has-text(",   ":contains(",   ":xpath(",       ":upward(",      ":remove(",
    ":style(",       ":matches-css", ":matches-path(", ":matches-attr(", ":matches-prop(", ":min-text-length(",
    ":watch-attr(",  ":others(",     ":remove-attr(", ":remove-class(", ":if(",          ":if-not(",
    ":nth-ancestor(", ":properties(", ":shadow-dom",  ":spath(",       ":matches-media(", ":-webkit-any(",
};

// Whether a selector can stand in a style sheet as it is: brackets and quotes balanced, no braces
// or control characters that would end or break the rule it is written into.
bool isPlainSelector(std::string_view selector) {
  std::string open;
  char quote = 0;
  for (std::size_t i = 0; i < selector.size(); ++i) {
    const char c = selector[i];
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
    if (c == '\\') {
      if (++i == selector.size()) return false;
      continue;
    }
    if (quote) {
      if (c == quote) quote = 0;
      continue;
    }
    if (c == '"' || c == '\'') quote = c;
    else if (c == '{' || c == '}' || c == ';') return false;
    else if (c == '[' || c == '(') open += c;
    else if (c == ']' || c == ')') {
      if (open.empty() || open.back() != (c == ']' ? '[' : '(')) return false;
      open.pop_back();
    }
  }
  return !quote && open.empty();
}

// Whether a ":has(" holds another: CSS does not allow it, and WebKit leaves such a rule out.
bool hasNestedHas(std::string_view selector) {
  constexpr std::string_view has = ":has(";
  const std::size_t first = selector.find(has);
  if (first == std::string_view::npos) return false;
  int depth = 0;
  for (std::size_t i = first + has.size() - 1; i < selector.size(); ++i) {
    if (selector[i] == '(') ++depth;
    if (selector[i] == ')' && --depth == 0) return hasNestedHas(selector.substr(i + 1));
    if (selector.substr(i).starts_with(has) && i > first) return true;
  }
  return false;
}

// WebKit turns every address filter into one automaton; a filter of many character classes in a row
// that can match the same characters takes it time that doubles with each class (14 take a second,
// 20 more than a minute), and the filter lists have no more than four.
constexpr std::size_t maxCharacterClasses = 10;

std::size_t characterClasses(std::string_view regex) {
  std::size_t count = 0;
  bool inClass = false;
  for (std::size_t i = 0; i < regex.size(); ++i) {
    if (regex[i] == '\\') ++i;
    else if (!inClass && regex[i] == '[') inClass = true, ++count;
    else if (inClass && regex[i] == ']') inClass = false;
  }
  return count;
}

struct HideRule {
  std::string selector;
  DomainSet domains;
};

struct HideException {
  bool everywhere = false;
  std::vector<std::string> domains;
};

class Converter {
 public:
  explicit Converter(const ConversionOptions& options)
      : max_(std::max<std::size_t>(options.maxRulesPerPart, 1)), genericHiding_(options.genericHiding) {}

  // A filter with "$badfilter" takes back the same filter without that option, wherever it stands.
  void noteBadFilter(std::string_view text) {
    text = trim(text);
    constexpr std::string_view name = "badfilter";
    const auto sameLetter = [](char a, char b) { return (a >= 'A' && a <= 'Z' ? a + ('a' - 'A') : a) == b; };
    if (std::search(text.begin(), text.end(), name.begin(), name.end(), sameLetter) == text.end()) return;
    const std::size_t at = optionsStart(text);
    if (at == std::string_view::npos) return;
    std::string_view options = text.substr(at + 1);
    std::string kept;
    bool bad = false;
    while (!options.empty()) {
      const std::size_t comma = std::min(options.find(','), options.size());
      const std::string_view option = options.substr(0, comma);
      options.remove_prefix(std::min(comma + 1, options.size()));
      if (lowerAscii(trim(option)) == "badfilter") {
        bad = true;
        continue;
      }
      if (!kept.empty()) kept += ',';
      kept += option;
    }
    if (!bad) return;
    std::string target(text.substr(0, at));
    if (!kept.empty()) target += "$" + kept;
    badFilters_.insert(std::move(target));
  }

  void line(std::string_view text) {
    text = trim(text);
    if (text.empty() || text.starts_with('!') || text.starts_with('[')) return;
    if (!badFilters_.empty() && badFilters_.count(std::string(text))) return;
    for (std::size_t at = text.find('#'); at != std::string_view::npos; at = text.find('#', at + 1)) {
      for (std::string_view marker : cosmeticMarkers) {
        if (text.substr(at).starts_with(marker) && looksLikeSites(text.substr(0, at))) {
          cosmetic(text.substr(0, at), marker, text.substr(at + marker.size()));
          return;
        }
      }
    }
    network(text);
  }

  ConvertedList finish() {
    ConvertedList result;
    result.counts = counts_;
    std::vector<std::string> hide;
    for (auto& rule : hideRules_) {
      if (!resolveDomains(rule.domains)) {
        drop(result.counts, "domain");
        continue;
      }
      const auto exception = hideExceptions_.find(rule.selector);
      if (exception != hideExceptions_.end()) {
        // The list takes this selector back everywhere: nothing to hide, and nothing dropped.
        if (exception->second.everywhere) continue;
        for (const auto& name : exception->second.domains) rule.domains.excluded.push_back(name);
      }
      if (!genericHiding_ && rule.domains.included.empty()) {
        drop(result.counts, "generic-hiding");
        continue;
      }
      // Without a condition left, the list's exceptions take the rule back wherever it applied.
      const auto condition = resolveDomains(rule.domains);
      if (!condition) continue;
      // A rule for named sites names each in its address filter, for that site's documents.
      // WebKit matches every request of every page against the address filters first and looks at
      // a rule's sites only then, so thousands of rules with the address filter ".*" and a site
      // condition slowed every load by half.
      if (condition->kind == DomainCondition::Kind::IfDomain) {
        for (const auto& site : condition->domains) {
          Trigger onSite;
          onSite.urlFilter = siteUrlFilter(site);
          onSite.types = Document;
          hide.push_back(ruleJson(onSite, "css-display-none", rule.selector));
        }
        continue;
      }
      Trigger trigger;
      trigger.domains = *condition;
      hide.push_back(ruleJson(trigger, "css-display-none", rule.selector));
    }

    // Network rules and hiding rules never share a part: each kind's exceptions close only the
    // parts of their own kind, so a list that has to be split repeats fewer of them.
    std::vector<std::string> networkTail = exceptions_;
    networkTail.insert(networkTail.end(), important_.begin(), important_.end());
    if (!block_.empty() || !important_.empty()) {
      // Lists block frames and requests, never the page the user opened: release the top frame's
      // document from whatever blocked it above.
      Trigger topDocument;
      topDocument.types = Document;
      topDocument.loadContext = "top-frame";
      networkTail.push_back(ruleJson(topDocument, "ignore-previous-rules"));
    }
    networkTail.insert(networkTail.end(), pageExceptions_.begin(), pageExceptions_.end());
    std::vector<std::string> hideTail = hideExceptionRules_;
    hideTail.insert(hideTail.end(), pageExceptions_.begin(), pageExceptions_.end());

    pack(result, block_, networkTail, important_.size());
    pack(result, hide, hideTail, 0);
    return result;
  }

 private:
  static bool looksLikeSites(std::string_view sites) {
    return sites.find_first_of("/|$^@\"'=[]() ") == std::string_view::npos;
  }

  static void drop(ConversionCounts& counts, const std::string& reason) {
    ++counts.dropped;
    ++counts.droppedBy[reason];
  }
  void drop(const std::string& reason) { drop(counts_, reason); }

  // Each part holds a share of the body followed by the whole tail, which holds the exceptions
  // that may undo any rule of the body (and tailBlocks rules of its own that block). A tail that
  // leaves no room for the body drops everything that would block or hide.
  void pack(ConvertedList& result, const std::vector<std::string>& body, const std::vector<std::string>& tail,
            std::size_t tailBlocks) {
    if (body.empty() && !tailBlocks) return;
    if (tail.size() > max_ || (tail.size() == max_ && !body.empty())) {
      for (std::size_t i = 0; i < body.size() + tailBlocks; ++i) drop(result.counts, "limit");
      return;
    }
    const std::size_t share = max_ - tail.size();
    std::size_t next = 0;
    do {
      const std::size_t end = std::min(body.size(), next + share);
      std::string part = "[";
      const auto add = [&](const std::string& rule) {
        if (part.size() > 1) part += ',';
        part += rule;
        ++result.counts.rules;
      };
      for (std::size_t i = next; i < end; ++i) add(body[i]);
      for (const auto& rule : tail) add(rule);
      part += ']';
      result.parts.push_back(std::move(part));
      next = end;
    } while (next < body.size());
  }

  void cosmetic(std::string_view sites, std::string_view marker, std::string_view body) {
    const bool exception = marker.find('@') != std::string_view::npos;
    if (marker.find('%') != std::string_view::npos || marker.find('$') != std::string_view::npos ||
        body.starts_with("+js(")) {
      if (!exception) drop("scriptlet");
      return;
    }
    if (marker.find('?') != std::string_view::npos) {
      if (!exception) drop("procedural");
      return;
    }
    if (body.starts_with('^')) {
      if (!exception) drop("html-filter");
      return;
    }
    std::string_view selectorText = trim(body);
    // A rule that removes the element hides it as well as WebKit can; one that styles it cannot be
    // expressed.
    if (selectorText.ends_with("{remove:true;}")) {
      selectorText = trim(selectorText.substr(0, selectorText.size() - std::string_view("{remove:true;}").size()));
    } else if (selectorText.ends_with('}') && selectorText.find('{') != std::string_view::npos) {
      if (!exception) drop("style");
      return;
    }
    const std::string selector(selectorText);
    const auto reason = selectorProblem(selector);
    DomainSet domains;
    addDomains(domains, sites, ',');
    if (exception) {
      // An exception that cannot be honoured exactly takes the selector back everywhere: less is
      // hidden, and nothing is hidden that the list means to show.
      auto& entry = hideExceptions_[selector];
      if (domains.included.empty() || domains.droppedIncluded) entry.everywhere = true;
      for (auto& name : domains.included) entry.domains.push_back(std::move(name));
      return;
    }
    if (reason) {
      drop(*reason);
      return;
    }
    hideRules_.push_back({selector, std::move(domains)});
  }

  static std::optional<std::string> selectorProblem(std::string_view selector) {
    if (selector.empty()) return "selector";
    if (!isValidUtf8(selector)) return "invalid-utf8";
    const std::string lower = lowerAscii(selector);
    for (std::string_view procedural : proceduralSelectors)
      if (lower.find(procedural) != std::string::npos) return "procedural";
    if (!isPlainSelector(selector)) return "selector";
    if (hasNestedHas(lower)) return "selector";
    return std::nullopt;
  }

  void network(std::string_view text) {
    const bool exception = text.starts_with("@@");
    if (exception) text.remove_prefix(2);
    std::string_view pattern = text, options;
    if (const std::size_t at = optionsStart(text); at != std::string_view::npos) {
      pattern = text.substr(0, at);
      options = text.substr(at + 1);
    }

    Trigger trigger;
    DomainSet domains;
    unsigned included = 0, excluded = 0;
    bool unknownTypeOnly = false, important = false, document = false, hiding = false;
    std::string reason;
    const auto refuse = [&](std::string why) {
      if (reason.empty()) reason = std::move(why);
    };
    while (!options.empty()) {
      const std::size_t comma = std::min(options.find(','), options.size());
      std::string_view option = trim(options.substr(0, comma));
      options.remove_prefix(std::min(comma + 1, options.size()));
      const bool negated = option.starts_with('~');
      if (negated) option.remove_prefix(1);
      const std::size_t equals = std::min(option.find('='), option.size());
      const std::string name = lowerAscii(option.substr(0, equals));
      const std::string_view value = option.substr(std::min(equals + 1, option.size()));
      if (const auto type = filterTypes().find(name); type != filterTypes().end()) {
        (negated ? excluded : included) |= type->second;
      } else if (name == "third-party" || name == "3p") {
        trigger.loadType = negated ? "first-party" : "third-party";
      } else if (name == "first-party" || name == "1p") {
        trigger.loadType = negated ? "third-party" : "first-party";
      } else if (name == "domain" || name == "from") {
        if (negated) refuse("option");
        addDomains(domains, value, '|');
      } else if (name == "match-case") {
        trigger.caseSensitive = !negated;
      } else if (name == "important") {
        important = !negated;
      } else if (name == "all") {
        if (negated) refuse("option");
      } else if (name == "document" || name == "doc") {
        if (!negated) document = true;
      } else if (name == "elemhide" || name == "ehide" || name == "generichide" || name == "ghide" ||
                 name == "specifichide" || name == "shide") {
        hiding = true;
      } else if (name == "webrtc" || name == "object-subrequest") {
        if (!negated) unknownTypeOnly = true;
      } else if (name == "badfilter") {
        return;  // taken into account before the list is read
      } else if (name == "redirect" || name == "redirect-rule" || name == "rewrite" || name == "empty" || name == "mp4") {
        refuse("redirect");
      } else if (name == "csp") {
        refuse("csp");
      } else {
        refuse("option");
      }
    }
    if (!reason.empty()) return drop(reason);

    const bool isRegex = pattern.size() > 2 && pattern.starts_with('/') && pattern.ends_with('/');
    const UrlFilter filter =
        isRegex ? regexToUrlFilter(pattern.substr(1, pattern.size() - 2)) : patternToUrlFilter(pattern);
    if (!filter) return drop(filter.reason);
    if (characterClasses(filter.regex) > maxCharacterClasses) return drop(isRegex ? "regex" : "pattern");
    trigger.urlFilter = filter.regex;

    if (document || hiding) {
      if (!exception) return drop(document ? "document" : "option");
      return pageException(pattern, filter, domains, trigger, document ? pageExceptions_ : hideExceptionRules_);
    }

    if (included) {
      trigger.types = included & ~excluded;
    } else if (unknownTypeOnly) {
      return drop("type");
    } else if (excluded) {
      trigger.types = anyRequest & ~excluded;
    }
    if ((included || excluded) && !trigger.types) return drop("type");

    const auto condition = resolveDomains(domains);
    if (!condition) return drop("domain");
    trigger.domains = *condition;
    // A blocking filter that names no address and no condition would block the whole web.
    if (!exception && trigger.urlFilter == ".*" && !trigger.types && trigger.loadType.empty() &&
        trigger.domains.kind == DomainCondition::Kind::None)
      return drop("pattern");

    if (exception) exceptions_.push_back(ruleJson(trigger, "ignore-previous-rules"));
    else (important ? important_ : block_).push_back(ruleJson(trigger, "block"));
  }

  // "@@...$document": nothing is blocked or hidden on the pages the pattern matches; "$elemhide",
  // "$generichide": nothing is hidden there. WebKit undoes the hiding of a page only for an
  // exception whose condition names the page, not for one whose address filter matches it.
  void pageException(std::string_view pattern, const UrlFilter& filter, const DomainSet& domains, Trigger trigger,
                     std::vector<std::string>& rules) {
    const bool everyPage = filter.regex == ".*";
    const bool onSites = !domains.included.empty() || !domains.excluded.empty() || domains.droppedIncluded ||
                         domains.droppedExcluded;
    trigger.urlFilter = ".*";
    trigger.types = 0;
    trigger.loadType = {};
    if (onSites) {
      // WebKit takes one condition: the sites, or the page's address, not both.
      if (!everyPage) return drop("option");
      const auto condition = resolveDomains(domains);
      if (!condition) return drop("domain");
      trigger.domains = *condition;
    } else if (const auto host = wholeHostOf(pattern)) {
      trigger.domains.kind = DomainCondition::Kind::IfDomain;
      trigger.domains.domains = {"*" + *host};
    } else if (!everyPage) {
      trigger.ifTopUrl = filter.regex;
    }
    rules.push_back(ruleJson(trigger, "ignore-previous-rules"));
  }

  std::size_t max_;
  bool genericHiding_;
  ConversionCounts counts_;
  std::vector<std::string> block_, important_, exceptions_, pageExceptions_, hideExceptionRules_;
  std::vector<HideRule> hideRules_;
  std::unordered_map<std::string, HideException> hideExceptions_;
  std::unordered_set<std::string> badFilters_;
};

// Calls each with every line of the text.
template <typename Each>
void forEachLine(std::string_view text, Each each) {
  while (!text.empty()) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    each(text.substr(0, end));
    text.remove_prefix(std::min(end + 1, text.size()));
  }
}

}  // namespace

ConvertedList convertFilterList(std::string_view abpText, std::size_t maxRulesPerPart) {
  return convertFilterList(abpText, ConversionOptions{.maxRulesPerPart = maxRulesPerPart});
}

ConvertedList convertFilterList(std::string_view abpText, const ConversionOptions& options) {
  Converter converter(options);
  forEachLine(abpText, [&](std::string_view line) { converter.noteBadFilter(line); });
  forEachLine(abpText, [&](std::string_view line) { converter.line(line); });
  return converter.finish();
}

}  // namespace velmora::contentfilter
