// The server text's host and port, alone. Nothing is faked.

#include <gtest/gtest.h>

#include "mail/ServerAddress.h"
#include "platform/basic/RuntimeError.h"

namespace velmora::mail {
namespace {

TEST(ServerAddress, PlainHostsUsePort25AndAPortAfterAColonIsUsed) {
  struct Case {
    const char* text;
    const char* host;
    int port;
  };
  const Case cases[] = {
      {"mail.example.org", "mail.example.org", 25},
      {"127.0.0.1", "127.0.0.1", 25},
      {"127.0.0.1:2525", "127.0.0.1", 2525},
      {"localhost:1", "localhost", 1},
      {"localhost:65535", "localhost", 65535},
      {"[::1]:2525", "::1", 2525},
      {"[::1]", "::1", 25},
      {"::1", "::1", 25},  // a bare IPv6 address has no port of its own
      {"fe80::1:25", "fe80::1:25", 25},
      {"", "", 25},
  };
  for (const auto& c : cases) {
    const auto a = ServerAddress::parse(c.text);
    EXPECT_EQ(a.host, c.host) << c.text;
    EXPECT_EQ(a.port, c.port) << c.text;
  }
}

TEST(ServerAddress, AnUnusablePortIsRefused) {
  for (const char* text : {"host:", "host:0", "host:65536", "host:99999", "host:25x", "host:-1", "host: 25",
                           "[::1", "[::1]x", "[::1]:", "[::1]:http"}) {
    EXPECT_THROW(ServerAddress::parse(text), basic::RuntimeError) << text;
  }
}

}  // namespace
}  // namespace velmora::mail
