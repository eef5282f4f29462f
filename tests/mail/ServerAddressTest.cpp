// The server text's host and port, alone. Nothing is faked.

#include <gtest/gtest.h>

#include "mail/ServerAddress.h"
#include "platform/basic/RuntimeError.h"

namespace velmora::mail {
namespace {

// Each case pairs a server text with the host and port that parse must give back. A text without a
// port gets 25, and the brackets around a host are dropped. The bare texts with more than one
// colon ("::1", "fe80::1:25") are taken whole as the host, so their last group is never read as a
// port.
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
  };
  for (const auto& c : cases) {
    const auto a = ServerAddress::parse(c.text);
    // Streaming the case's text names the failing input in the message, since one test runs every
    // case.
    EXPECT_EQ(a.host, c.host) << c.text;
    EXPECT_EQ(a.port, c.port) << c.text;
  }
}

TEST(ServerAddress, AnUnusableTextIsRefusedWithItsReason) {
  struct Case {
    const char* text;
    const char* why;
  };
  // The port bounds are tested at 0 and 65536, just past each end. A missing port, letters, a sign
  // or a leading space after the colon all give this same message.
  const char* const kPort = "Ungültiger Port (1 bis 65535)";
  const Case cases[] = {
      {"host:", kPort},   {"host:0", kPort},   {"host:65536", kPort}, {"host:99999", kPort},
      {"host:25x", kPort}, {"host:-1", kPort},  {"host: 25", kPort},   {"[::1]:", kPort},
      {"[::1]:http", kPort}, {"[::1", "Ungültiger Server: ] fehlt"}, {"[::1]x", "Ungültiger Server"},
      {"", "Kein Server angegeben"}, {"[]", "Kein Server angegeben"}, {":25", "Kein Server angegeben"},
  };
  for (const auto& c : cases) {
    try {
      ServerAddress::parse(c.text);
      // Reaching this line means parse accepted a text it must refuse. The loop still goes on to
      // the next case.
      ADD_FAILURE() << c.text << " was taken";
    } catch (const ServerTextError& e) {
      EXPECT_STREQ(e.what(), c.why) << c.text;
    }
  }
}

}  // namespace
}  // namespace velmora::mail
