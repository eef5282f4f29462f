// The readers of what a server says beyond the plain dialogue: EHLO's offers, AUTH's challenges and
// their base64, and the roles of the port numbers. Nothing is faked; no sockets.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "mail/Base64.h"
#include "mail/Esmtp.h"

namespace velmora::mail {
namespace {

// Builds a Reply from the given lines with its second field false; the Oversized cases instead
// pass no lines and set that field true, and every parser here must then report nothing.
Reply reply(std::vector<std::string> lines) { return Reply{std::move(lines), false}; }

TEST(Extensions, ReadsStartTlsAndTheAuthMechanismsInAnyCaseAndEitherForm) {
  struct Case {
    const char* name;
    Reply ehlo;
    bool startTls, auth, plain, login;
  };
  // Each row gives one EHLO reply and the four expected flags in the order startTls, auth,
  // authPlain, authLogin. The rows pin down that a keyword counts only as the first word of a 250
  // line after the first line, in any case, with "AUTH=" read like "AUTH ", and with extra blanks
  // ignored.
  const Case cases[] = {
      {"Nothing", reply({"250 mx.example.org"}), false, false, false, false},
      {"Both", reply({"250-mx", "250-PIPELINING", "250-STARTTLS", "250-AUTH PLAIN LOGIN CRAM-MD5", "250 8BITMIME"}),
       true, true, true, true},
      {"LowerCase", reply({"250-mx", "250-starttls", "250 auth login"}), true, true, false, true},
      {"OldEqualsForm", reply({"250-mx", "250-AUTH=PLAIN", "250 SIZE 100"}), false, true, true, false},
      {"UnknownMechanismsOnly", reply({"250-mx", "250 AUTH XOAUTH2 CRAM-MD5"}), false, true, false, false},
      // The first line names the server; a keyword there is no offer.
      {"KeywordInTheGreetingLine", reply({"250-STARTTLS", "250 HELP"}), false, false, false, false},
      {"KeywordAsAParameter", reply({"250-mx", "250 X-NOTE STARTTLS AUTH PLAIN"}), false, false, false, false},
      {"NotA250", reply({"554-mx", "554 STARTTLS"}), false, false, false, false},
      {"Oversized", Reply{{}, true}, false, false, false, false},
      {"ExtraBlanks", reply({"250-mx", "250-AUTH   PLAIN  ", "250 STARTTLS "}), true, true, true, false},
  };
  for (const auto& c : cases) {
    // Labels every failure inside the loop with the case's name, so a failing row is identified
    // without stopping the others.
    SCOPED_TRACE(c.name);
    const Extensions e = Extensions::parse(c.ehlo);
    EXPECT_EQ(e.startTls, c.startTls);
    EXPECT_EQ(e.auth, c.auth);
    EXPECT_EQ(e.authPlain, c.plain);
    EXPECT_EQ(e.authLogin, c.login);
  }
}

TEST(Challenge, DecodesA334AndRefusesEverythingElse) {
  struct Case {
    const char* name;
    Reply reply;
    std::optional<std::string> text;
  };
  const Case cases[] = {
      {"Username", reply({"334 VXNlcm5hbWU6"}), "Username:"},
      {"WithNul", reply({"334 VXNlciBOYW1lAA=="}), std::string("User Name\0", 10)},
      {"Empty", reply({"334 "}), ""},
      {"Bare", reply({"334"}), ""},
      {"NotBase64", reply({"334 Username:"}), std::nullopt},
      {"MissingPadding", reply({"334 VXNlcm5hbWU"}), std::nullopt},
      {"PaddingInTheMiddle", reply({"334 VX==cm5h"}), std::nullopt},
      {"UnusedBitsSet", reply({"334 QR=="}), std::nullopt},
      {"OtherCode", reply({"235 ok"}), std::nullopt},
      {"MultiLine", reply({"334-VXNl", "334 cm5hbWU6"}), std::nullopt},
      {"Oversized", Reply{{}, true}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(challengeText(c.reply), c.text);
  }
}

TEST(Base64, RoundTripsEveryLengthAndEveryByte) {
  std::string all;
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  // Takes the last n bytes for every n from 0 to 256, so the inputs cover the empty string, every
  // remainder of the length modulo 3 (and so each padding form), and every byte value.
  for (std::size_t n = 0; n <= all.size(); n += 1) {
    const std::string bytes = all.substr(all.size() - n);
    EXPECT_EQ(base64Decode(base64Encode(bytes)), bytes) << n;
  }
  // Six bytes make exactly two 3-byte groups, so the encoding is 8 characters with no padding, and
  // the NULs must come through like any other byte.
  EXPECT_EQ(base64Encode(std::string("\0jo\0pw", 6)), "AGpvAHB3");
}

TEST(PortRoles, TheStandardNumbersAndEveryOtherPortAsPort25) {
  EXPECT_EQ(kStandardPortRoles.roleOf(465), PortRole::ImplicitTls);
  EXPECT_EQ(kStandardPortRoles.roleOf(587), PortRole::Submission);
  for (int port : {25, 2525, 1, 65535}) EXPECT_EQ(kStandardPortRoles.roleOf(port), PortRole::Relay) << port;
  // A table given to PortRoles stands on its own: 587 is missing from this one, so it falls back
  // to Relay like any other port not listed.
  const PortRoles test{{{40465, PortRole::ImplicitTls}, {40587, PortRole::Submission}}};
  EXPECT_EQ(test.roleOf(40587), PortRole::Submission);
  EXPECT_EQ(test.roleOf(587), PortRole::Relay);
}

}  // namespace
}  // namespace velmora::mail
