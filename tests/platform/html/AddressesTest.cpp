// resolveAddress against the real file system (a temporary folder made by the test); nothing faked.

#include <gtest/gtest.h>
#include <filesystem>
#include <string>

#include "platform/basic/RuntimeError.h"
#include "platform/html/Addresses.h"
#include "support/ScratchFolder.h"

namespace velmora::html {
namespace {

namespace fs = std::filesystem;

class AddressesTest : public ::testing::Test {
 protected:
  void SetUp() override { scratch.file("sub dir/a b#%?\xC3\xA4.html", "<html></html>"); }

  testing::ScratchFolder scratch;
  const fs::path folder = scratch.path();
};

struct Row {
  std::string typed;
  std::string expected;
};

TEST_F(AddressesTest, KeepsSchemesPrefixesHttpAndTurnsExistingPathsIntoFileUris) {
  const std::string file = (folder / "sub dir" / "a b#%?\xC3\xA4.html").string();
  const std::string encodedFolder = "file://" + folder.string() + "/sub%20dir";
  const std::string encodedFile = encodedFolder + "/a%20b%23%25%3F%C3%A4.html";
  std::string relative = fs::relative(file, fs::current_path()).string();
  if (relative.rfind('.', 0) != 0) relative = "./" + relative;

  const Row rows[] = {
      // A text with a scheme is used exactly as typed, case and all.
      {"about:blank", "about:blank"},
      {"HTTP://X", "HTTP://X"},
      {"https://127.0.0.1:8443/a b?c#d", "https://127.0.0.1:8443/a b?c#d"},
      {"file:///does/not/matter", "file:///does/not/matter"},
      {"mailto:someone@example.org", "mailto:someone@example.org"},
      {"velmora://home/", "velmora://home/"},
      // A host with a port is not a scheme.
      {"localhost:8080/x", "http://localhost:8080/x"},
      {"127.0.0.1:8080", "http://127.0.0.1:8080"},
      // Anything else gets http:// and is otherwise left alone: no trimming, no escaping.
      {"velmora", "http://velmora"},
      {"www.example.org/a?b=c", "http://www.example.org/a?b=c"},
      {"<+-TargetURL-+>", "http://<+-TargetURL-+>"},
      {" http://x", "http:// http://x"},
      {"/no/such/velmora/file.html", "http:///no/such/velmora/file.html"},
      // Existing files and folders become file:// URIs, percent-encoded, absolute and normalised.
      {file, encodedFile},
      {(folder / "sub dir").string(), encodedFolder},
      {(folder / "sub dir" / ".." / "sub dir").string(), encodedFolder},
      {relative, encodedFile},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.typed);
    EXPECT_EQ(resolveAddress(row.typed), row.expected);
  }
}

TEST_F(AddressesTest, AnEmptyTextIsAFailure) { EXPECT_THROW(resolveAddress(""), basic::RuntimeError); }

// A URL parser drops blanks and controls in front and tabs and line breaks anywhere, so each of
// these would run as a script in the current page.
TEST_F(AddressesTest, TypedScriptsAreRefusedInEverySpelling) {
  const std::string refused[] = {
      "javascript:void(0)",          "JavaScript:alert(1)",         "JAVASCRIPT:alert(1)",
      "   javascript:alert(1)",      "\t\njavascript:alert(1)",     "java\tscript:alert(1)",
      "jav\na\rscript:alert(1)",     std::string("\x01\x1f javascript:x", 15),
  };
  for (const auto& text : refused) {
    SCOPED_TRACE(text);
    EXPECT_THROW(resolveAddress(text), basic::RuntimeError);
  }
  // Texts that only look alike are addresses as before.
  const Row kept[] = {
      {"javascript", "http://javascript"},
      {"javascripts:x", "http://javascripts:x"},
      {"http://127.0.0.1/javascript:x", "http://127.0.0.1/javascript:x"},
      {"java script:x", "http://java script:x"},
  };
  for (const auto& row : kept) {
    SCOPED_TRACE(row.typed);
    EXPECT_EQ(resolveAddress(row.typed), row.expected);
  }
}

}  // namespace
}  // namespace velmora::html
