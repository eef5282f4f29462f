// Which links the view loads itself and which it hands on, by their scheme: pure text.

#include <gtest/gtest.h>

#include <string>

#include "platform/html/LinkSchemes.h"

namespace velmora::html {
namespace {

TEST(LinkSchemes, SortsLinksByTheirScheme) {
  struct Row {
    const char* address;
    const char* scheme;
    LinkKind kind;
  };
  const Row rows[] = {
      {"http://example.org/", "http", LinkKind::Page},
      {"HTTPS://example.org/", "https", LinkKind::Page},
      // The view refuses a file: link from a web page itself; it never goes to another program.
      {"file:///etc/passwd", "file", LinkKind::Page},
      {"data:text/html,x", "data", LinkKind::Page},
      {"blob:http://example.org/1", "blob", LinkKind::Page},
      {"about:blank", "about", LinkKind::Page},
      {"javascript:void(0)", "javascript", LinkKind::Page},
      {"velmora://start/", "velmora", LinkKind::Page},
      {"mailto:a@example.org", "mailto", LinkKind::Mail},
      {"MailTo:a@example.org", "mailto", LinkKind::Mail},
      {"tel:+49301234", "tel", LinkKind::OtherProgram},
      {"magnet:?xt=urn:btih:0", "magnet", LinkKind::OtherProgram},
      {"irc://irc.example.org/velmora", "irc", LinkKind::OtherProgram},
      {"x-my.app+v2-beta:open", "x-my.app+v2-beta", LinkKind::OtherProgram},
      // Not a scheme: the view decides, as for any typed address.
      {"example.org", "", LinkKind::Page},
      {"1tel:123", "", LinkKind::Page},
      {"te l:123", "", LinkKind::Page},
      {":nothing", "", LinkKind::Page},
      {"", "", LinkKind::Page},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.address);
    EXPECT_EQ(schemeOf(row.address), row.scheme);
    EXPECT_EQ(classifyLink(row.address), row.kind);
  }
}

}  // namespace
}  // namespace velmora::html
