// The naming rules for downloads, as pure functions over texts; nothing faked, nothing on disk.

#include <gtest/gtest.h>

#include <string>

#include "platform/html/DownloadNames.h"

namespace velmora::html {
namespace {

struct NameRow {
  std::string suggested;
  std::string safe;
};

TEST(DownloadNamesTest, SuggestedNamesAreMadeSafeForTheDownloadFolder) {
  const NameRow rows[] = {
      {"report.bin", "report.bin"},
      {"Bericht f\xC3\xBCr M\xC3\xA4rz.pdf", "Bericht f\xC3\xBCr M\xC3\xA4rz.pdf"},
      // Only the last path component counts, whichever separator the server used.
      {"../../x", "x"},
      {"/etc/passwd", "passwd"},
      {"a/b.txt", "b.txt"},
      {"..\\..\\boot.ini", "boot.ini"},
      // No hidden files, no names that are only dots or blanks.
      {".profile", "profile"},
      {"...  .bashrc", "bashrc"},
      {"name. . ", "name"},
      // Control characters and bytes that are not UTF-8 are dropped.
      {"evil\r\nname\x01\x7f.txt", "evilname.txt"},
      {"bad\xFF\xC3(utf8.txt", "bad(utf8.txt"},
      {"c1\xC2\x85" "control.txt", "c1control.txt"},
      // Nothing usable left: the fallback name.
      {"", kFallbackDownloadName},
      {"..", kFallbackDownloadName},
      {"dir/", kFallbackDownloadName},
      {"\x01\x02", kFallbackDownloadName},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.suggested);
    EXPECT_EQ(safeDownloadName(row.suggested), row.safe);
  }
}

TEST(DownloadNamesTest, LongNamesAreCutOnACharacterBoundaryKeepingTheExtension) {
  std::string umlauts;
  for (int i = 0; i < 150; ++i) umlauts += "\xC3\xA4";  // 300 bytes of two-byte characters
  const std::string cut = safeDownloadName(umlauts + ".tar.gz");
  EXPECT_LE(cut.size(), kMaxDownloadNameBytes);
  EXPECT_EQ(cut.substr(cut.size() - 3), ".gz");
  EXPECT_EQ(cut, boundedText(umlauts + ".tar", kMaxDownloadNameBytes - 3) + ".gz");
  EXPECT_EQ(boundedText(umlauts, 5), "\xC3\xA4\xC3\xA4");  // never half a character

  // An "extension" that is itself too long is not kept apart.
  const std::string noExtension = safeDownloadName(std::string(300, 'a') + "." + std::string(40, 'b'));
  EXPECT_EQ(noExtension, std::string(kMaxDownloadNameBytes, 'a'));
}

TEST(DownloadNamesTest, NumberedAlternativesGoBeforeTheExtension) {
  const struct {
    std::string name;
    int n;
    std::string numbered;
  } rows[] = {
      {"report.bin", 0, "report.bin"},
      {"report.bin", 1, "report (1).bin"},
      {"report.bin", 12, "report (12).bin"},
      {"archive.tar.gz", 1, "archive.tar (1).gz"},
      {"README", 2, "README (2)"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(numberedName(row.name, row.n), row.numbered);
  }
}

}  // namespace
}  // namespace velmora::html
