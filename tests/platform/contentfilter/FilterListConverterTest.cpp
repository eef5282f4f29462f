// The filter list converter, by tables of filter lines and the WebKit rules they become. Real: the
// converter; nothing is faked. Whether WebKit accepts what is written here is checked against the
// real WebKit by the content filter compile test.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/contentfilter/FilterListConverter.h"
#include "platform/contentfilter/JsonCheck.h"

namespace {

using namespace velmora::contentfilter;
using velmora::contentfilter::testing::JsonCheck;

// Closes every part of network rules: the page the user opened is never blocked.
const std::string topDocument =
    R"j({"trigger":{"url-filter":".*","resource-type":["document"],"load-context":["top-frame"]},"action":{"type":"ignore-previous-rules"}})j";

// Wraps a trigger body, given without braces, in a rule whose action is "block". For example,
// block("url-filter":"x") yields {"trigger":{"url-filter":"x"},"action":{"type":"block"}}.
std::string block(const std::string& trigger) { return R"j({"trigger":{)j" + trigger + R"j(},"action":{"type":"block"}})j"; }
// Same shape as block, but the action "ignore-previous-rules" is the form every exception takes in
// the converted parts.
std::string unblock(const std::string& trigger) {
  return R"j({"trigger":{)j" + trigger + R"j(},"action":{"type":"ignore-previous-rules"}})j";
}
// Hiding rule for every address. The selector arrives already JSON-quoted, and condition is pasted
// raw after the url-filter member, so it must begin with a comma, as in ,"unless-domain":[...].
std::string hide(const std::string& selector, const std::string& condition = "") {
  return R"j({"trigger":{"url-filter":".*")j" + condition + R"j(},"action":{"type":"css-display-none","selector":)j" +
         selector + "}}";
}

// Hiding on one site's documents, the site named in the address filter.
std::string hideOn(const std::string& selector, const std::string& site) {
  // site is an address pattern used as the url-filter, restricted to document loads, so the
  // selector is hidden on pages from that host.
  return R"j({"trigger":{"url-filter":")j" + site + R"j(","resource-type":["document"]},"action":{"type":"css-display-none","selector":)j" +
         selector + "}}";
}
// Expected pattern for example.com and any subdomain: scheme, slashes, an optional run of labels
// ending in a dot, the host, then ':' or '/'. Backslashes are doubled because the pattern sits
// inside a JSON string.
const std::string exampleCom = R"j(^[^:]+://+([^/:]+\\.)?example\\.com[:/])j";
// example.com without the optional subdomain group. It is expected where an excluded subdomain
// leaves only the bare host.
const std::string exampleComAlone = R"j(^[^:]+://+example\\.com[:/])j";

// The rules of every part, each part checked to be one JSON array.
std::vector<std::vector<std::string>> partsOf(const ConvertedList& list) {
  // Splits every part's JSON text into member texts. A part that is not one array records a
  // failure and is left out, so a later comparison also shows it as missing.
  std::vector<std::vector<std::string>> parts;
  for (const auto& part : list.parts) {
    const auto members = JsonCheck::arrayMembers(part);
    EXPECT_TRUE(members) << part;
    if (members) parts.emplace_back(members->begin(), members->end());
  }
  return parts;
}

using Parts = std::vector<std::vector<std::string>>;

// One network filter line and the trigger of the single block rule it must become.
struct NetworkCase {
  const char* name;
  std::string filter;
  std::string trigger;  // of the one blocking rule it becomes
};

class NetworkFilterTest : public ::testing::TestWithParam<NetworkCase> {};

// Each case must give exactly one part: the block rule followed by topDocument. That is why rules
// is 2 and nothing is dropped.
TEST_P(NetworkFilterTest, BecomesOneBlockingRule) {
  const auto list = convertFilterList(GetParam().filter);
  EXPECT_EQ(partsOf(list), (Parts{{block(GetParam().trigger), topDocument}}));
  EXPECT_EQ(list.counts.dropped, 0u);
  EXPECT_EQ(list.counts.rules, 2u);
}

INSTANTIATE_TEST_SUITE_P(
    Patterns, NetworkFilterTest,
    ::testing::Values(
        NetworkCase{"host_and_subdomains", "||ads.example.com^", R"j("url-filter":"^[^:]+://+([^/:]+\\.)?ads\\.example\\.com[:/]")j"},
        NetworkCase{"host_prefix", "||ads.example", R"j("url-filter":"^[^:]+://+([^/:]+\\.)?ads\\.example")j"},
        NetworkCase{"host_and_path", "||example.com/ads/*.js|",
                    R"j("url-filter":"^[^:]+://+([^/:]+\\.)?example\\.com/ads/.*\\.js$")j"},
        NetworkCase{"international_host", "||b\xC3\xBC" "cher.example^",
                    R"j("url-filter":"^[^:]+://+([^/:]+\\.)?xn--bcher-kva\\.example[:/]")j"},
        NetworkCase{"both_anchors", "|https://ads.example.com/banner|",
                    R"j("url-filter":"^https://ads\\.example\\.com/banner$")j"},
        NetworkCase{"separator_at_the_end", "/banner/*/img^",
                    R"j("url-filter":"/banner/.*/img([^a-zA-Z0-9_.%-].*)?$")j"},
        NetworkCase{"separator_before_the_end_anchor", "/img^|", R"j("url-filter":"/img([^a-zA-Z0-9_.%-])?$")j"},
        NetworkCase{"separator_inside", "&ad_id=^x", R"j("url-filter":"&ad_id=[^a-zA-Z0-9_.%-]x")j"},
        NetworkCase{"leading_and_trailing_wildcards", "*/ads/**", R"j("url-filter":"/ads/")j"},
        NetworkCase{"wildcard_runs", "/a**b", R"j("url-filter":"/a.*b")j"},
        NetworkCase{"ten_separators", "#^^^^^^^^^^",
                    R"j("url-filter":"#[^a-zA-Z0-9_.%-][^a-zA-Z0-9_.%-][^a-zA-Z0-9_.%-][^a-zA-Z0-9_.%-][^a-zA-Z0-9_.%-][^a-zA-Z0-9_.%-][^a-zA-Z0-9_.%-][^a-zA-Z0-9_.%-][^a-zA-Z0-9_.%-]([^a-zA-Z0-9_.%-].*)?$")j"},
        NetworkCase{"regular_expression_syntax", "/ad?(x)[y]{z}+.js\\",
                    R"j("url-filter":"/ad\\?\\(x\\)\\[y\\]\\{z\\}\\+\\.js\\\\")j"},
        NetworkCase{"bar_inside", "/a|b.js", R"j("url-filter":"/a\\|b\\.js")j"},
        NetworkCase{"non_ascii_path", "/w\xC3\xA9rbung.js", R"j("url-filter":"/w%C3%A9rbung\\.js")j"},
        NetworkCase{"third_party", "||t.example^$third-party",
                    R"j("url-filter":"^[^:]+://+([^/:]+\\.)?t\\.example[:/]","load-type":["third-party"])j"},
        NetworkCase{"first_party", "/track.$~third-party", R"j("url-filter":"/track\\.","load-type":["first-party"])j"},
        NetworkCase{"types", "/ad.$script,image,stylesheet,xmlhttprequest,subdocument,font,media",
                    R"j("url-filter":"/ad\\.","resource-type":["script","image","style-sheet","raw","fetch","document","font","media"])j"},
        NetworkCase{"popup", "||pop.example^$popup",
                    R"j("url-filter":"^[^:]+://+([^/:]+\\.)?pop\\.example[:/]","resource-type":["popup"])j"},
        NetworkCase{"excluded_types", "/ads.$~script,~image",
                    R"j("url-filter":"/ads\\.","resource-type":["style-sheet","raw","fetch","document","font","media","ping","websocket","other"])j"},
        NetworkCase{"included_minus_excluded", "/ads.$script,image,~image", R"j("url-filter":"/ads\\.","resource-type":["script"])j"},
        NetworkCase{"on_sites", "/ads.$domain=a.com|B.com", R"j("url-filter":"/ads\\.","if-domain":["*a.com","*b.com"])j"},
        NetworkCase{"except_on_sites", "/ads.$domain=~a.com|~b.com", R"j("url-filter":"/ads\\.","unless-domain":["*a.com","*b.com"])j"},
        NetworkCase{"exclusion_outside_the_sites", "/ads.$domain=a.com|~b.com", R"j("url-filter":"/ads\\.","if-domain":["*a.com"])j"},
        NetworkCase{"exclusion_below_a_site", "/ads.$domain=example.com|~shop.example.com|c.com",
                    R"j("url-filter":"/ads\\.","if-domain":["example.com","*c.com"])j"},
        NetworkCase{"site_that_cannot_be_expressed", "/ads.$domain=a.com|google.*", R"j("url-filter":"/ads\\.","if-domain":["*a.com"])j"},
        NetworkCase{"match_case", "/Ads.js$match-case", R"j("url-filter":"/Ads\\.js","url-filter-is-case-sensitive":true)j"},
        NetworkCase{"only_options", "$script,third-party,domain=a.com",
                    R"j("url-filter":".*","resource-type":["script"],"load-type":["third-party"],"if-domain":["*a.com"])j"},
        NetworkCase{"dollar_in_the_address", "/a$b.js$script", R"j("url-filter":"/a\\$b\\.js","resource-type":["script"])j"},
        NetworkCase{"regex", R"(/^https?:\/\/[a-z]+\.example\/\d+\.js$/)",
                    R"j("url-filter":"^https?://[a-z]+\\.example/[0-9]+\\.js$")j"},
        NetworkCase{"regex_classes_and_groups", R"(/ad[\w-]+(?:x)*?\.js/)", R"j("url-filter":"ad[a-zA-Z0-9_-]+(x)*\\.js")j"},
        NetworkCase{"regex_with_options", R"(/\/ads\/[0-9]+/$image)",
                    R"j("url-filter":"/ads/[0-9]+","resource-type":["image"])j"}),
    [](const auto& info) { return std::string(info.param.name); });

// A filter line that must be dropped whole, and the reason key it must be counted under.
struct DropCase {
  const char* name;
  std::string filter;
  std::string reason;
};

class DroppedFilterTest : public ::testing::TestWithParam<DropCase> {};

// A dropped line writes no part and no rule, and is counted once under exactly its reason, with no
// other key in droppedBy.
TEST_P(DroppedFilterTest, IsCountedByReasonAndWritesNothing) {
  const auto list = convertFilterList(GetParam().filter);
  EXPECT_TRUE(list.parts.empty());
  EXPECT_EQ(list.counts.rules, 0u);
  EXPECT_EQ(list.counts.dropped, 1u);
  EXPECT_EQ(list.counts.droppedBy, (std::map<std::string, std::size_t>{{GetParam().reason, 1}}));
}

// Dropped kinds: scriptlets in three syntaxes, procedural and :style selectors, HTML filters,
// redirect, csp, unknown options, and regexes using what WebKit lacks or with too many classes.
// Also dropped: blocking whole pages, types WebKit lacks or none left after exclusions, and domain
// sets that exclude everything or name only wildcard-suffix sites. Patterns that are too long,
// match everything or are not UTF-8 go too, as do malformed, styled or nested-:has selectors. Ten
// separators are kept; eleven plus a character are dropped as "pattern".
INSTANTIATE_TEST_SUITE_P(
    Filters, DroppedFilterTest,
    ::testing::Values(DropCase{"scriptlet", "example.com##+js(abort-on-property-read, ads)", "scriptlet"},
                      DropCase{"scriptlet_other_syntax", "example.com#%#//scriptlet('abort')", "scriptlet"},
                      DropCase{"snippet", "example.com#$#abort-on-property-read ads", "scriptlet"},
                      DropCase{"procedural_marker", "example.com#?#div:-abp-has(.ad)", "procedural"},
                      DropCase{"procedural_selector", "##div:has-text(Sponsored)", "procedural"},
                      DropCase{"procedural_selector_in_capitals", "example.com##DIV:-ABP-contains(Ad)", "procedural"},
                      DropCase{"style_selector", "example.com##.ad:style(height: 0)", "procedural"},
                      DropCase{"html_filter", "example.com##^script:has-text(ad)", "html-filter"},
                      DropCase{"redirect", "||ads.example^$script,redirect=noopjs", "redirect"},
                      DropCase{"redirect_rule", "||ads.example^$redirect-rule=noopjs", "redirect"},
                      DropCase{"csp", "||example.com^$csp=script-src 'none'", "csp"},
                      DropCase{"unknown_option", "||ads.example^$removeparam=utm", "option"},
                      DropCase{"regex_alternation", R"(/ads(\/|$)/)", "regex"},
                      DropCase{"regex_counted_repetition", "/ad[0-9]{3}/", "regex"},
                      DropCase{"regex_lookahead", "/ad(?!min)/", "regex"},
                      DropCase{"regex_word_boundary", R"(/\bads\b/)", "regex"},
                      DropCase{"regex_caret_inside", "/a^b/", "regex"},
                      DropCase{"regex_non_ascii", "/w\xC3\xA9rbung/", "regex"},
                      DropCase{"regex_unbalanced", "/ad(s/", "regex"},
                      DropCase{"regex_nothing_to_repeat", "/a**/", "regex"},
                      DropCase{"block_the_page", "||ads.example^$document", "document"},
                      DropCase{"type_webkit_lacks", "||ads.example^$webrtc", "type"},
                      DropCase{"no_type_left", "/ads.$image,~image", "type"},
                      DropCase{"every_site_excluded", "/ads.$domain=a.com|~a.com", "domain"},
                      DropCase{"only_sites_webkit_cannot_name", "/ads.$domain=google.*", "domain"},
                      DropCase{"exclusion_webkit_cannot_name", "/ads.$domain=~google.*", "domain"},
                      DropCase{"many_separators", "#^^^^^^^^^^^y", "pattern"},
                      DropCase{"many_classes_in_a_regex", "/[a][b][c][d][e][f][g][h][i][j][k]/", "regex"},
                      DropCase{"everything", "*", "pattern"},
                      DropCase{"everything_anchored", "|", "pattern"},
                      DropCase{"host_not_utf8", "||b\xFF.example^", "pattern"},
                      DropCase{"control_character", "/a\x01" "b", "pattern"},
                      DropCase{"unbalanced_selector", "##div[", "selector"},
                      DropCase{"selector_with_braces", "##a{color:red", "selector"},
                      DropCase{"style", "example.com##.ad {height:0 !important;}", "style"},
                      DropCase{"has_inside_has", "example.com##article:has(header:HAS(.sponsored))", "selector"},
                      DropCase{"has_inside_has_after_another", "example.com##a:has(b) c:has(d:has(e))", "selector"},
                      DropCase{"selector_not_utf8", "##.ad-\xFF", "invalid-utf8"},
                      DropCase{"hiding_on_sites_webkit_cannot_name", "google.*##.ad", "domain"}),
    [](const auto& info) { return std::string(info.param.name); });

// The "[Adblock Plus 2.0]" header, "!" comments including !#if lines, and empty or blank-only
// lines, with CRLF or LF endings, write nothing and are not counted as dropped.
TEST(FilterListConverterTest, CommentsHeadersAndBlankLinesAreNeitherRulesNorDropped) {
  const auto list = convertFilterList("[Adblock Plus 2.0]\r\n! Title: EasyList\r\n\r\n   \n!#if env_safari\n!#endif\n");
  EXPECT_TRUE(list.parts.empty());
  EXPECT_EQ(list.counts.dropped, 0u);
}

// A list text and the rules of its single hiding part, or none when nothing may be written.
struct HideCase {
  const char* name;
  std::string list;
  std::vector<std::string> rules;  // of the one part of hiding rules, or none
};

class ElementHidingTest : public ::testing::TestWithParam<HideCase> {};

TEST_P(ElementHidingTest, BecomesDisplayNone) {
  const auto list = convertFilterList(GetParam().list);
  // An empty rules vector means no part at all, not one empty part.
  EXPECT_EQ(partsOf(list), GetParam().rules.empty() ? Parts{} : Parts{GetParam().rules});
  EXPECT_EQ(list.counts.dropped, 0u);
}

// Site names are lowercased, and each site gets its own document-only rule. A lone ~site becomes
// unless-domain on a generic rule, and an excluded subdomain narrows the site to exampleComAlone.
// #@# exceptions, before or after the rule, either add unless-domain or narrow the site. They
// remove the rule when they cover everywhere it applies, including wildcard-suffix sites. An
// exception for another selector changes nothing, quotes are JSON-escaped, {remove:true;} becomes
// plain hiding, and native :has passes through.
INSTANTIATE_TEST_SUITE_P(
    Lists, ElementHidingTest,
    ::testing::Values(
        HideCase{"generic", "##.ad-banner", {hide(R"j(".ad-banner")j")}},
        HideCase{"on_sites", "Example.com,b.org##.ad",
                 {hideOn(R"j(".ad")j", exampleCom), hideOn(R"j(".ad")j", R"j(^[^:]+://+([^/:]+\\.)?b\\.org[:/])j")}},
        HideCase{"except_on_a_site", "~example.com##.ad", {hide(R"j(".ad")j", R"j(,"unless-domain":["*example.com"])j")}},
        HideCase{"on_a_site_but_not_its_subdomain", "example.com,~shop.example.com##.ad",
                 {hideOn(R"j(".ad")j", exampleComAlone)}},
        HideCase{"quotes_in_the_selector", R"(example.com##a[href^="https://ads.example/"])",
                 {hideOn(R"j("a[href^=\"https://ads.example/\"]")j", exampleCom)}},
        HideCase{"removed", "example.com##.ad .x {remove:true;}", {hideOn(R"j(".ad .x")j", exampleCom)}},
        HideCase{"native_has", "example.com##div:has(> a.sponsored):not(:has(b)) + p:has(i)",
                 {hideOn(R"j("div:has(> a.sponsored):not(:has(b)) + p:has(i)")j", exampleCom)}},
        HideCase{"generic_taken_back_on_a_site", "##.ad\nexample.com#@#.ad",
                 {hide(R"j(".ad")j", R"j(,"unless-domain":["*example.com"])j")}},
        HideCase{"exception_before_the_rule", "b.org#@#.ad\n##.ad", {hide(R"j(".ad")j", R"j(,"unless-domain":["*b.org"])j")}},
        HideCase{"taken_back_on_a_subdomain", "example.com##.ad\nshop.example.com#@#.ad",
                 {hideOn(R"j(".ad")j", exampleComAlone)}},
        HideCase{"taken_back_everywhere", "##.ad\nexample.com##.ad\n#@#.ad", {}},
        HideCase{"taken_back_where_it_applies", "example.com##.ad\nexample.com#@#.ad", {}},
        HideCase{"taken_back_on_sites_webkit_cannot_name", "##.ad\ngoogle.*#@#.ad", {}},
        HideCase{"exception_for_another_selector", "##.ad\nexample.com#@#.banner", {hide(R"j(".ad")j")}}),
    [](const auto& info) { return std::string(info.param.name); });

// leftOut is the count expected under "generic-hiding". Zero means droppedBy must be empty.
struct GenericHidingCase {
  const char* name;
  std::string list;
  Parts parts;
  // Expected number of hiding rules left out for naming no site they apply on.
  std::size_t leftOut;  // counted as "generic-hiding"
};

class WithoutGenericHidingTest : public ::testing::TestWithParam<GenericHidingCase> {};

// Hiding rules that name no site they apply on are left out and counted; those on sites stay.
TEST_P(WithoutGenericHidingTest, KeepsOnlyHidingOnSites) {
  // Only genericHiding is switched off here; every other option keeps its default.
  const auto list = convertFilterList(GetParam().list, ConversionOptions{.genericHiding = false});
  EXPECT_EQ(partsOf(list), GetParam().parts);
  // A zero leftOut compares against an empty map, since a "generic-hiding" entry of 0 would not
  // equal the converter's map.
  const auto expectedBy = GetParam().leftOut ? std::map<std::string, std::size_t>{{"generic-hiding", GetParam().leftOut}}
                                             : std::map<std::string, std::size_t>{};
  EXPECT_EQ(list.counts.droppedBy, expectedBy);
}

// ~example.com##.ad counts as generic, because it names no site it applies on. A rule cancelled
// everywhere by #@# is not counted as left out. A $generichide exception with no generic hiding
// left writes no hiding part, and network rules keep their part.
INSTANTIATE_TEST_SUITE_P(
    Lists, WithoutGenericHidingTest,
    ::testing::Values(
        GenericHidingCase{"generic", "##.ad-banner\n##.sponsor", {}, 2},
        GenericHidingCase{"except_on_a_site", "~example.com##.ad", {}, 1},
        GenericHidingCase{"on_sites", "example.com,~shop.example.com##.ad\nb.org##.x",
                          {{hideOn(R"j(".ad")j", exampleComAlone),
                            hideOn(R"j(".x")j", R"j(^[^:]+://+([^/:]+\\.)?b\\.org[:/])j")}},
                          0},
        GenericHidingCase{"same_selector_generic_and_on_a_site", "##.ad\nexample.com##.ad",
                          {{hideOn(R"j(".ad")j", exampleCom)}}, 1},
        GenericHidingCase{"generic_taken_back_on_a_site", "##.ad\nexample.com#@#.ad", {}, 1},
        GenericHidingCase{"taken_back_everywhere", "##.ad\n#@#.ad", {}, 0},
        GenericHidingCase{"hiding_exceptions_alone_write_no_part", "##.ad\n@@||forum.example^$generichide", {}, 1},
        GenericHidingCase{"network_rules_stay", "||ads.example^\n##.ad",
                          {{block(R"j("url-filter":"^[^:]+://+([^/:]+\\.)?ads\\.example[:/]")j"), topDocument}}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// Within a part, ordinary blocks come first, then exceptions, then $important blocks, then
// topDocument. a.example therefore stays blocked even under /ok, since a later rule applies after
// an earlier release. The exception's final ^ becomes the optional separator group.
TEST(FilterListConverterTest, ExceptionsFollowWhatTheyUndoAndImportantRulesFollowThem) {
  const auto list = convertFilterList("||a.example^$important\n@@||a.example/ok^\n||b.example^\n");
  EXPECT_EQ(partsOf(list),
            (Parts{{block(R"j("url-filter":"^[^:]+://+([^/:]+\\.)?b\\.example[:/]")j"),
                    unblock(R"j("url-filter":"^[^:]+://+([^/:]+\\.)?a\\.example/ok([^a-zA-Z0-9_.%-].*)?$")j"),
                    block(R"j("url-filter":"^[^:]+://+([^/:]+\\.)?a\\.example[:/]")j"), topDocument}}));
}

// $document exceptions, for a whole site with || or an address prefix with |, close both parts:
// after topDocument in the network part and after the hiding rules. $generichide releases only the
// hiding part. The count is 4 rules per part, 8 in all.
TEST(FilterListConverterTest, PageExceptionsCloseBothTheNetworkAndTheHidingPart) {
  const std::string wholeSite = unblock(R"j("url-filter":".*","if-domain":["*site.example"])j");
  const std::string onePath = unblock(R"j("url-filter":".*","if-top-url":["^https://site\\.org/app/"])j");
  const std::string noHidingThere = unblock(R"j("url-filter":".*","if-domain":["*forum.example"])j");
  const auto list = convertFilterList(
      "||ads.example^\n##.ad\n@@||site.example^$document\n@@|https://site.org/app/$document\n"
      "@@||forum.example^$generichide\n");
  EXPECT_EQ(partsOf(list), (Parts{{block(R"j("url-filter":"^[^:]+://+([^/:]+\\.)?ads\\.example[:/]")j"), topDocument,
                                   wholeSite, onePath},
                                  {hide(R"j(".ad")j"), noHidingThere, wholeSite, onePath}}));
  EXPECT_EQ(list.counts.rules, 8u);
}

// $generichide with domain= becomes an if-domain release of hiding. $elemhide with both an address
// and domain= cannot be expressed, so it is dropped as "option".
TEST(FilterListConverterTest, ExceptionsFromHidingOnSitesNameThoseSites) {
  const auto list = convertFilterList("##.ad\n@@$generichide,domain=a.com|b.org\n@@/app/$elemhide,domain=c.com\n");
  EXPECT_EQ(partsOf(list), (Parts{{hide(R"j(".ad")j"), unblock(R"j("url-filter":".*","if-domain":["*a.com","*b.org"])j")}}));
  // WebKit takes the sites or the page's address as the condition, not both.
  EXPECT_EQ(list.counts.droppedBy, (std::map<std::string, std::size_t>{{"option", 1}}));
}

// $badfilter cancels the filter that is identical apart from that option, wherever it stands, with
// options compared regardless of order and case. ||c.example^$badfilter differs from
// ||c.example^$script, so that block survives, and neither cancelled line counts as dropped.
TEST(FilterListConverterTest, BadFilterTakesBackTheSameFilterWhereverItStands) {
  const auto list = convertFilterList(
      "||a.example/track^$badfilter\n||a.example/track^\n||b.example^$script,third-party\n"
      "||b.example^$script,BadFilter,third-party\n||c.example^$script\n||c.example^$badfilter\n");
  EXPECT_EQ(partsOf(list), (Parts{{block(R"j("url-filter":"^[^:]+://+([^/:]+\\.)?c\\.example[:/]","resource-type":["script"])j"),
                                   topDocument}}));
  EXPECT_EQ(list.counts.dropped, 0u);
}

// Exceptions with nothing to release write no parts and count no drops.
TEST(FilterListConverterTest, ExceptionsAloneWriteNoPart) {
  const auto list = convertFilterList("@@||a.example^\n@@||b.example^$document\nexample.com#@#.ad\n");
  EXPECT_TRUE(list.parts.empty());
  EXPECT_EQ(list.counts.dropped, 0u);
}

// $generichide on a blocking filter without @@ is meaningless and is dropped under "option".
TEST(FilterListConverterTest, ElementHidingExceptionsNeedAnExceptionFilter) {
  const auto list = convertFilterList("||forum.example^$generichide\n");
  EXPECT_EQ(list.counts.droppedBy, (std::map<std::string, std::size_t>{{"option", 1}}));
}

// A list larger than a part: each part holds a share of the rules and, after them, every exception.
TEST(FilterListConverterTest, SplitsIntoPartsThatEachEndWithEveryException) {
  // Builds five host blocks for a to e, one network exception, three generic hiding rules and one
  // $elemhide exception for forum.example.
  std::string text;
  std::vector<std::string> blocks;
  for (char host = 'a'; host <= 'e'; ++host) {
    text += std::string("||") + host + ".example^\n";
    blocks.push_back(block(std::string(R"j("url-filter":"^[^:]+://+([^/:]+\\.)?)j") + host + R"j(\\.example[:/]")j"));
  }
  text += "@@/ok.js\n##.ad\n##.banner\n##.sponsor\n@@||forum.example^$elemhide\n";
  const std::string exception = unblock(R"j("url-filter":"/ok\\.js")j");
  const std::string noHiding = unblock(R"j("url-filter":".*","if-domain":["*forum.example"])j");

  // The second argument is the rule limit per part. Each network part keeps room for the exception
  // and topDocument, leaving two blocks each: a and b, c and d, then e. The hiding part holds
  // three hides plus noHiding.
  const auto list = convertFilterList(text, 4);
  EXPECT_EQ(partsOf(list), (Parts{{blocks[0], blocks[1], exception, topDocument},
                                  {blocks[2], blocks[3], exception, topDocument},
                                  {blocks[4], exception, topDocument},
                                  {hide(R"j(".ad")j"), hide(R"j(".banner")j"), hide(R"j(".sponsor")j"), noHiding}}));
  // 4 + 4 + 3 + 4 = 15, because the repeated exception and topDocument are counted again in every
  // network part.
  EXPECT_EQ(list.counts.rules, 15u);
  EXPECT_EQ(list.counts.dropped, 0u);
}

TEST(FilterListConverterTest, RulesThatFindNoRoomBesideTheirExceptionsAreDropped) {
  // With a limit of 3, the closing rules of a network part take all of its room, so no network
  // part is written and only the hiding part remains.
  const auto list = convertFilterList("||a.example^\n||b.example^\n||c.example^$important\n@@/ok.js\n##.ad\n", 3);
  // The list's exception, the important rule and the top document's release close each network
  // part: no room is left.
  EXPECT_EQ(partsOf(list), (Parts{{hide(R"j(".ad")j")}}));
  // Three lines are counted under "limit", and nothing else is dropped.
  EXPECT_EQ(list.counts.droppedBy, (std::map<std::string, std::size_t>{{"limit", 3}}));
  EXPECT_EQ(list.counts.dropped, 3u);
}

TEST(FilterListConverterTest, CountsEveryLineOnceAndEveryRuleWritten) {
  const auto list = convertFilterList(
      "! comment\n||a.example^\n||b.example^$csp=default-src 'none'\n##.ad\nexample.com##+js(nowebrtc)\n"
      "example.org#?#.x:-abp-has(.y)\n/ads|x/\n/ad{2}/\n||c.example^$redirect=noopjs\n");
  EXPECT_EQ(list.counts.rules, 3u);
  EXPECT_EQ(list.counts.dropped, 6u);
  // The two regex drops are alternation in /ads|x/ and counted repetition in /ad{2}/.
  EXPECT_EQ(list.counts.droppedBy, (std::map<std::string, std::size_t>{
                                       {"csp", 1}, {"procedural", 1}, {"redirect", 1}, {"regex", 2}, {"scriptlet", 1}}));
}

}  // namespace
