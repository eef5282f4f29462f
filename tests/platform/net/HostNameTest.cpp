// Which host names may stand in a Message-ID, alone. Nothing is faked.

#include <gtest/gtest.h>

#include "platform/net/HostName.h"

namespace velmora::net {
namespace {

TEST(HostName, OnlyQualifiedDomainNamesAreUsed) {
  struct Case {
    std::string text;
    bool domain;
  };
  const Case cases[] = {
      {"box.example.org", true},  {"a-b.c1", true},         {"localhost", false},
      {"", false},                {"box..example", false},  {".example.org", false},
      {"example.org.", false},    {"-box.example", false},  {"box-.example", false},
      {"bad_name.example", false}, {"b@d.example", false},  {"box.exa mple", false},
      {std::string(64, 'a') + ".example", false},            {std::string(63, 'a') + ".example", true},
  };
  for (const auto& c : cases) EXPECT_EQ(isDomainName(c.text), c.domain) << c.text;
  const std::string mine = qualifiedHostName();
  EXPECT_TRUE(mine.empty() || isDomainName(mine)) << mine;
}

}  // namespace
}  // namespace velmora::net
