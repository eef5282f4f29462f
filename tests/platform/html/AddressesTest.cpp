// The reading of typed texts, against the real file system (a temporary folder made by the test) and
// the system's public suffix list; nothing faked.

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

constexpr const char* kSite = "search.example";

TEST_F(AddressesTest, KeepsSchemesAndTurnsExistingPathsIntoFileUris) {
  const std::string file = (folder / "sub dir" / "a b#%?\xC3\xA4.html").string();
  const std::string encodedFolder = "file://" + folder.string() + "/sub%20dir";
  const std::string encodedFile = encodedFolder + "/a%20b%23%25%3F%C3%A4.html";
  std::string relative = fs::relative(file, fs::current_path()).string();
  if (relative.rfind('.', 0) != 0) relative = "./" + relative;

  const Row rows[] = {
      // A text with a scheme is used exactly as typed, case and all.
      {"about:blank", "about:blank"},
      {"HTTP://X", "HTTP://X"},
      {"http://example.org", "http://example.org"},
      {"https://127.0.0.1:8443/a b?c#d", "https://127.0.0.1:8443/a b?c#d"},
      {"file:///does/not/matter", "file:///does/not/matter"},
      {"mailto:someone@example.org", "mailto:someone@example.org"},
      {"tel:123", "tel:123"},
      {"velmora://home/", "velmora://home/"},
      // Existing files and folders become file:// URIs, percent-encoded, absolute and normalised.
      {file, encodedFile},
      {(folder / "sub dir").string(), encodedFolder},
      {(folder / "sub dir" / ".." / "sub dir").string(), encodedFolder},
      {relative, encodedFile},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.typed);
    const TypedAddress read = readTypedAddress(row.typed, kSite);
    EXPECT_EQ(read.uri, row.expected);
    EXPECT_EQ(read.plainUri, "");
    EXPECT_FALSE(read.search);
  }
}

// What becomes of a text without a scheme: an address loaded over http://, a host name tried over
// https:// first, or a search.
enum class Read { Plain, HttpsFirst, Search };

struct TypedRow {
  std::string typed;
  Read read;
  std::string query = {};  // for a search: the text after "?q="
};

TEST_F(AddressesTest, TellsAddressesFromSearchesAndTriesTypedHostsOverHttpsFirst) {
  const TypedRow rows[] = {
      // Machines named by number, this machine, and hosts with a port: http:// as typed.
      {"127.0.0.1", Read::Plain},
      {"127.0.0.1:8080/x?y", Read::Plain},
      {"[::1]", Read::Plain},
      {"[2001:db8::1]:8443/a", Read::Plain},
      {"localhost", Read::Plain},
      {"LOCALHOST:3000/app", Read::Plain},
      {"python:8000", Read::Plain},
      {"example.org:8080", Read::Plain},
      // Local names are never upgraded: they rarely have a certificate anyone can check.
      {"printer.local", Read::Plain},
      {"nas.lan/share", Read::Plain},
      {"router.home.arpa", Read::Plain},
      {"wiki.internal", Read::Plain},
      {"app.localhost", Read::Plain},
      {"site.test/", Read::Plain},
      // Host names whose last label is a public suffix, or any host name ending in "/".
      {"example.org", Read::HttpsFirst},
      {"WWW.Example.ORG/a b?c=d#e", Read::HttpsFirst},
      {"example.co.uk", Read::HttpsFirst},
      {"example.org.", Read::HttpsFirst},
      {"python/", Read::HttpsFirst},
      {"b\xC3\xBC" "cher.de", Read::HttpsFirst},
      {"\xD0\xBF\xD1\x80\xD0\xB8\xD0\xBC\xD0\xB5\xD1\x80.\xD1\x80\xD1\x84", Read::HttpsFirst},
      {"xn--bcher-kva.de", Read::HttpsFirst},
      {"someone@example.org", Read::HttpsFirst},
      {"example.org/100%", Read::HttpsFirst},
      // A password in front of a host never goes to the search site.
      {"user:secret@intranet", Read::Plain},
      // Words, and anything that is not a host name.
      {"wetter berlin", Read::Search, "wetter%20berlin"},
      {"python", Read::Search, "python"},
      {"python.", Read::Search, "python."},
      {"3.14", Read::Search, "3.14"},
      {"1.2.3", Read::Search, "1.2.3"},
      {"org", Read::Search, "org"},
      {"someone@python", Read::Search, "someone%40python"},
      {"100% sicher", Read::Search, "100%25%20sicher"},
      {"c++ & c#", Read::Search, "c%2B%2B%20%26%20c%23"},
      {"50%", Read::Search, "50%25"},
      {"\xC3\xA4pfel", Read::Search, "%C3%A4pfel"},
      {"host:port", Read::Search, "host%3Aport"},
      {"example.org:99999", Read::Search, "example.org%3A99999"},
      {"[not-an-address]", Read::Search, "%5Bnot-an-address%5D"},
      {"/no/such/velmora/file.html", Read::Search, "%2Fno%2Fsuch%2Fvelmora%2Ffile.html"},
      {" example.org", Read::Search, "%20example.org"},
      {"<+-TargetURL-+>", Read::Search, "%3C%2B-TargetURL-%2B%3E"},
      // "?" in front forces a search, also for what would be an address.
      {"?example.org", Read::Search, "example.org"},
      {"?", Read::Search, ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.typed);
    const TypedAddress read = readTypedAddress(row.typed, kSite);
    switch (row.read) {
      case Read::Plain:
        EXPECT_EQ(read.uri, "http://" + row.typed);
        EXPECT_EQ(read.plainUri, "");
        EXPECT_FALSE(read.search);
        break;
      case Read::HttpsFirst:
        EXPECT_EQ(read.uri, "https://" + row.typed);
        EXPECT_EQ(read.plainUri, "http://" + row.typed);
        EXPECT_FALSE(read.search);
        break;
      case Read::Search:
        EXPECT_EQ(read.uri, std::string("https://") + kSite + "/?q=" + row.query);
        EXPECT_EQ(read.plainUri, "");
        EXPECT_TRUE(read.search);
        break;
    }
  }
}

TEST_F(AddressesTest, LongTextsAreReadWhole) {
  const std::string word(2000, 'a');
  EXPECT_EQ(readTypedAddress(word, kSite).uri, std::string("https://") + kSite + "/?q=" + word);
  std::string words, query;
  for (int i = 0; i < 667; ++i) {
    words += "ab ";
    query += "ab%20";
  }
  EXPECT_EQ(readTypedAddress(words, kSite).uri, std::string("https://") + kSite + "/?q=" + query);
  // A label of more than 63 bytes is not a host name.
  EXPECT_TRUE(readTypedAddress(std::string(64, 'x') + ".org", kSite).search);
  const std::string path = "example.org/" + std::string(2000, 'p');
  EXPECT_EQ(readTypedAddress(path, kSite).uri, "https://" + path);
}

TEST_F(AddressesTest, ASchemeThatAProgramOfTheDesktopHandlesIsNotAHost) {
  const SchemeHandled desktop = [](const std::string& scheme) { return scheme == "steam"; };
  EXPECT_EQ(readTypedAddress("steam:123", kSite, desktop).uri, "steam:123");
  EXPECT_EQ(readTypedAddress("STEAM:run", kSite, desktop).uri, "STEAM:run");
  EXPECT_EQ(readTypedAddress("python:8000", kSite, desktop).uri, "http://python:8000");
  EXPECT_EQ(readTypedAddress("steam:123", kSite).uri, "http://steam:123");
}

TEST_F(AddressesTest, ASearchWithoutASearchSiteIsAFailure) {
  EXPECT_THROW(readTypedAddress("wetter berlin", ""), basic::RuntimeError);
  EXPECT_EQ(readTypedAddress("example.org", "").uri, "https://example.org");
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
  // Texts that only look alike are read as any other text.
  const Row kept[] = {
      {"javascript", "https://search.example/?q=javascript"},
      {"javascripts:x", "https://search.example/?q=javascripts%3Ax"},
      {"http://127.0.0.1/javascript:x", "http://127.0.0.1/javascript:x"},
      {"java script:x", "https://search.example/?q=java%20script%3Ax"},
  };
  for (const auto& row : kept) {
    SCOPED_TRACE(row.typed);
    EXPECT_EQ(resolveAddress(row.typed, kSite), row.expected);
  }
}

}  // namespace
}  // namespace velmora::html
