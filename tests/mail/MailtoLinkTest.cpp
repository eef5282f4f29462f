// The reader of a page's mailto: links, alone: pure text in, the mail window's boxes out.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "mail/MailtoLink.h"

namespace velmora::mail {
namespace {

// One row of the parameter table: the link text to parse and the four fields the parser is
// expected to yield for it.
struct LinkCase {
  // Becomes the test's name through the lambda that closes the instantiation, so each row needs
  // its own value, made only of letters, digits or underscores.
  const char* what;
  std::string address;
  std::string recipient;
  std::string subject;
  std::string body;
  // Defaults to false, so the rows that leave it out expect the link to name no further recipient.
  bool moreRecipients = false;
};

// The fixture holds no state: each test reads its one row through GetParam.
class MailtoLinkTest : public ::testing::TestWithParam<LinkCase> {};

TEST_P(MailtoLinkTest, FillsTheBoxesWithSafeDecodedText) {
  const LinkCase& c = GetParam();
  // An empty optional means the text is not a mailto: link at all.
  const std::optional<MailtoLink> link = parseMailtoLink(c.address);
  // Stops the test here on an empty result, so the dereferences below never reach an empty
  // optional.
  ASSERT_TRUE(link);
  EXPECT_EQ(link->recipient, c.recipient);
  EXPECT_EQ(link->subject, c.subject);
  EXPECT_EQ(link->body, c.body);
  EXPECT_EQ(link->moreRecipients, c.moreRecipients);
}

// Each LinkCase in Values runs as a separate test, named from its what field by the last argument.
INSTANTIATE_TEST_SUITE_P(
    Links, MailtoLinkTest,
    ::testing::Values(
        LinkCase{"AddressOnly", "mailto:info@example.org", "info@example.org", "", ""},
        LinkCase{"NoAddress", "mailto:?subject=Hallo", "", "Hallo", ""},
        LinkCase{"SubjectAndBodyDecoded", "mailto:a@example.org?subject=Guten%20Tag&body=Zeile%201%0D%0AZeile%202",
                 "a@example.org", "Guten Tag", "Zeile 1\r\nZeile 2"},
        LinkCase{"FieldNamesInAnyCaseAndTheSchemeToo", "MAILTO:a@example.org?Subject=S&BODY=B", "a@example.org", "S",
                 "B"},
        LinkCase{"NonAscii", "mailto:j%C3%BCrgen@example.org?subject=Gr%C3%BC%C3%9Fe&body=%C3%A4%C3%B6%C3%BC%E2%82%AC",
                 "j\xC3\xBCrgen@example.org", "Gr\xC3\xBC\xC3\x9F" "e", "\xC3\xA4\xC3\xB6\xC3\xBC\xE2\x82\xAC"},
        LinkCase{"BytesThatAreNotUtf8BecomeReplacementCharacters", "mailto:a@example.org?subject=%FCber%C3",
                 "a@example.org", "\xEF\xBF\xBD" "ber\xEF\xBF\xBD", ""},
        LinkCase{"PlusIsAPlusAndABrokenEscapeStays", "mailto:a+b@example.org?subject=1+1%3D2%2&body=100%", "a+b@example.org",
                 "1+1=2%2", "100%"},
        LinkCase{"EncodedAmpersandAndEqualsStayInTheirField", "mailto:a@example.org?subject=Tom%20%26%20Jerry%3F&body=x%3Dy",
                 "a@example.org", "Tom & Jerry?", "x=y"},
        LinkCase{"TheFirstSubjectAndBodyCountAndOtherFieldsAreIgnored",
                 "mailto:a@example.org?subject=one&subject=two&in-reply-to=%3Cx%40y%3E&body=b1&body=b2", "a@example.org",
                 "one", "b1"},
        LinkCase{"AFragmentIsNoPartOfTheMessage", "mailto:a@example.org?subject=S#frag", "a@example.org", "S", ""},
        // Header lines smuggled into the subject stay in its one line; in the body they are body text.
        LinkCase{"LineBreaksInTheSubjectBecomeBlanks", "mailto:a@example.org?subject=Hi%0D%0ABcc:%20evil@example.org",
                 "a@example.org", "Hi  Bcc: evil@example.org", ""},
        LinkCase{"HeaderLinesInTheBodyStayBodyText",
                 "mailto:a@example.org?body=Hallo%0D%0A%0D%0ABcc:%20evil@example.org%0A.%0Dquit",
                 "a@example.org", "", "Hallo\r\n\r\nBcc: evil@example.org\r\n.\r\nquit"},
        LinkCase{"ControlCharactersInTheAddressBecomeBlanks", "mailto:a@example.org%0D%0Arcpt%20to:b@example.org",
                 "a@example.org  rcpt to:b@example.org", "", ""},
        LinkCase{"NulAndOtherControlsLeaveTheBodyButTabsStay", "mailto:?body=a%00b%07c%09d", "", "", "abc\td"},
        LinkCase{"FurtherAddressesAreLeftOut", "mailto:a@example.org,%20b@example.org", "a@example.org", "", "", true},
        LinkCase{"ToFieldAddsRecipients", "mailto:?to=b@example.org&to=c@example.org", "b@example.org", "", "", true},
        LinkCase{"OneToFieldAloneIsTheRecipient", "mailto:?to=b@example.org", "b@example.org", "", ""},
        LinkCase{"CcIsLeftOut", "mailto:a@example.org?cc=c@example.org", "a@example.org", "", "", true},
        LinkCase{"BccIsLeftOut", "mailto:a@example.org?BCC=c@example.org", "a@example.org", "", "", true},
        LinkCase{"AnEmptyCcIsNoRecipient", "mailto:a@example.org?cc=&bcc=", "a@example.org", "", ""}),
    [](const auto& info) { return std::string(info.param.what); });

// Neither another scheme, a misspelled one, the bare word without its colon nor an empty string
// may yield a link.
TEST(MailtoLink, OtherAddressesAreNoMailLinks) {
  for (const char* address : {"http://example.org/", "mailt:a@b", "", "mailto", "tel:+49301234"}) {
    // Labels any failure with the address, which the loop would otherwise hide.
    SCOPED_TRACE(address);
    // The optional converts to true only when it holds a link, so this checks that the parser gave
    // nothing.
    EXPECT_FALSE(parseMailtoLink(address));
  }
}

}  // namespace
}  // namespace velmora::mail
