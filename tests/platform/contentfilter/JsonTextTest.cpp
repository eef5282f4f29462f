// The JSON string writer and the host name form of the converter. Real: both; nothing is faked.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/contentfilter/Domains.h"
#include "platform/contentfilter/JsonText.h"
#include "platform/contentfilter/JsonCheck.h"

namespace {

using namespace velmora::contentfilter;
using velmora::contentfilter::testing::JsonCheck;

// name becomes the test's suffix, text is what is written, and json is the exact quoted output
// expected.
struct Escape {
  const char* name;
  std::string text;
  std::string json;
};

class JsonStringTest : public ::testing::TestWithParam<Escape> {};

// Besides the exact output, wrapping it in brackets must read as a JSON array, so every escape is
// also valid JSON.
TEST_P(JsonStringTest, WritesValidJson) {
  std::string out;
  appendJsonString(out, GetParam().text);
  EXPECT_EQ(out, GetParam().json);
  EXPECT_TRUE(JsonCheck::arrayMembers("[" + out + "]"));
}

INSTANTIATE_TEST_SUITE_P(
    Texts, JsonStringTest,
    ::testing::Values(Escape{"plain", "div.ad", R"("div.ad")"},
                      Escape{"quote_and_backslash", R"(a"b\c)", R"("a\"b\\c")"},
                      Escape{"control_characters", std::string("a\x01\n\t\x1f", 5) + "b", R"("a\u0001\u000a\u0009\u001fb")"},
                      Escape{"nul", std::string("a\0b", 3), R"("a\u0000b")"},
                      Escape{"utf8_as_it_is", "b\xC3\xBC" "cher \xF0\x9F\x98\x80", "\"b\xC3\xBC" "cher \xF0\x9F\x98\x80\""},
                      Escape{"stray_byte", "a\xFF" "b", R"("a\ufffdb")"},
                      Escape{"cut_sequence_at_end", "a\xC3", R"("a\ufffd")"},
                      Escape{"cut_sequence_before_ascii", "\xE2\x82" "x", R"("\ufffd\ufffdx")"},
                      Escape{"overlong_slash", "\xC0\xAF", R"("\ufffd\ufffd")"},
                      Escape{"surrogate", "\xED\xA0\x80", R"("\ufffd\ufffd\ufffd")"},
                      Escape{"beyond_unicode", "\xF4\x90\x80\x80", R"("\ufffd\ufffd\ufffd\ufffd")"}),
    [](const auto& info) { return std::string(info.param.name); });

// host is nothing when normalizeHost is expected to refuse the text.
struct Host {
  const char* name;
  std::string text;
  std::optional<std::string> host;
};

class HostNameTest : public ::testing::TestWithParam<Host> {};

TEST_P(HostNameTest, IsLowerCaseAscii) { EXPECT_EQ(normalizeHost(GetParam().text), GetParam().host); }

// Letters are lower-cased, non-ASCII labels become xn-- punycode, and digits and underscores stay;
// an empty label, a trailing dot, a wildcard, a space or bytes that are not UTF-8 are refused.
INSTANTIATE_TEST_SUITE_P(
    Names, HostNameTest,
    ::testing::Values(Host{"lower_case", "Ads.EXAMPLE.com", "ads.example.com"},
                      Host{"punycode", "B\xC3\xBC" "cher.de", "xn--bcher-kva.de"},
                      Host{"punycode_without_ascii", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E.jp", "xn--wgv71a119e.jp"},
                      Host{"address_and_underscore", "10.0.0.1", "10.0.0.1"},
                      Host{"underscore", "a_b.example", "a_b.example"},
                      Host{"empty_label", "a..b", std::nullopt},
                      Host{"trailing_dot", "example.com.", std::nullopt},
                      Host{"any_suffix", "google.*", std::nullopt},
                      Host{"space", "a b.com", std::nullopt},
                      Host{"not_utf8", "\xFF.com", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
