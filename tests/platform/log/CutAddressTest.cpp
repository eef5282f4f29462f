// What of an address a log line may carry: the function alone, on texts a user may type or a page
// may hand over.

#include <gtest/gtest.h>

#include <string>

#include "platform/log/Log.h"

namespace velmora::log {
namespace {

TEST(CutAddressTest, KeepsSchemeAndHostAndNothingThatMayHoldASecret) {
  const struct {
    const char* address;
    const char* logged;
  } cases[] = {
      {"https://anna:geheim@bank.example:8443/konto?pin=1234#x", "https://bank.example:8443"},
      {"ftp://anna@files.example/", "ftp://files.example"},
      {"http://a@b@host.example/p", "http://host.example"},  // the last @ ends the user information
      {"https://host.example?token=abc", "https://host.example"},
      {"https://host.example#token=abc", "https://host.example"},
      {"http://host.example\\@evil.example/", "http://host.example"},
      {"magnet:?xt=urn:btih:0123&tr=http://user:pw@tracker.example/", "magnet:"},
      {"mailto:anna@example.org?subject=Hallo", "mailto:"},
      {"tel:+49301234", "tel:"},
      {"anna:geheim@bank.example", "anna:"},  // read as a scheme; the password stays out
      {"bank.example/konto", "(an address)"},
      {"", "(an address)"},
      {":nothing", "(an address)"},
      {"1http://x", "(an address)"},
  };
  for (const auto& c : cases) EXPECT_EQ(cutAddress(c.address), c.logged) << c.address;
}

}  // namespace
}  // namespace velmora::log
