// The mailto: address and its hand-over. Real: the address building. Faked: the desktop, by the
// recording shell; that the desktop's handler gets the text as one argument is tested against GIO
// in the shell's own tests.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "about/AuthorContact.h"
#include "about/SendeeMail.h"
#include "platform/shell/RecordingShell.h"

namespace velmora::about {
namespace {

TEST(SendeeMail, HandsTheAddressOverExactlyAsJoinedOnePerCall) {
  struct Row {
    const char* what;
    const char *eMail, *subject, *body;
    const char* address;
  };
  const Row rows[] = {
      {"the About window's link", kAuthorEmail, "Velmora", "", "mailto:orvanek@velmora.invalid?Subject=Velmora&Body="},
      {"empty subject and body keep both fields", "a@b.invalid", "", "", "mailto:a@b.invalid?Subject=&Body="},
      {"\"&\" in the subject is not escaped", "a@b.invalid", "Tom & Jerry", "x",
       "mailto:a@b.invalid?Subject=Tom & Jerry&Body=x"},
      {"\"#\" and \"?\" and \"%\" go in as they are", "a@b.invalid", "#1? 100%", "",
       "mailto:a@b.invalid?Subject=#1? 100%&Body="},
      {"blanks and a line break in the body", "a@b.invalid", "Hi there", "line one\nline two",
       "mailto:a@b.invalid?Subject=Hi there&Body=line one\nline two"},
      {"letters outside ASCII stay as their bytes", "j\xC3\xBCrgen@b.invalid", "Gr\xC3\xBC\xC3\x9F" "e",
       "\xC3\xA6\xC3\xB8",
       "mailto:j\xC3\xBCrgen@b.invalid?Subject=Gr\xC3\xBC\xC3\x9F" "e&Body=\xC3\xA6\xC3\xB8"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    shell::RecordingShell desktop;
    const std::string eMail = row.eMail, subject = row.subject, body = row.body;
    EXPECT_EQ(mailtoAddress(eMail, subject, body), row.address);
    SendeeMail(desktop, eMail, subject, body);
    SendeeMail(desktop, eMail, subject, body);
    const shell::RecordingShell::Call call{"openUri", {row.address}};
    EXPECT_EQ(desktop.calls, (std::vector<shell::RecordingShell::Call>{call, call}));
  }
}

}  // namespace
}  // namespace velmora::about
