// The program's name on the session bus for each profile. Pure logic over GLib's checks.

#include "app/ApplicationId.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "app/SingleInstance.h"

namespace velmora::app {
namespace {

TEST(ApplicationIdTest, TheAccountsProfileHasTheDesktopIdAndEveryOtherFolderANameOfItsOwn) {
  const std::string account = "/home/anna/.local/share/velmora";
  EXPECT_EQ(applicationIdFor(account, account), "org.velmora.Velmora");
  EXPECT_EQ(applicationIdFor("/home/anna/.local/share//velmora/", account), "org.velmora.Velmora");

  const std::string other = applicationIdFor("/tmp/test-1/.local/share/velmora", account);
  const std::string third = applicationIdFor("/tmp/test-2/.local/share/velmora", account);
  EXPECT_EQ(other.rfind("org.velmora.Velmora.Profile_", 0), 0u) << other;
  EXPECT_NE(other, third);
  EXPECT_EQ(other, applicationIdFor("/tmp/test-1/.local/share/velmora/", account));
  EXPECT_TRUE(g_application_id_is_valid(other.c_str())) << other;
  // Without an account folder (no password entry), every folder gets a derived name.
  EXPECT_NE(applicationIdFor(account, ""), "org.velmora.Velmora");
}

TEST(ApplicationIdTest, ARelativePathIsHandedOverAsAnAbsoluteOneAndEverythingElseAsTyped) {
  const std::string here = std::filesystem::current_path().string();
  EXPECT_EQ(addressForHandOver("."), here + "/");
  EXPECT_EQ(addressForHandOver("./"), here + "/");
  for (const char* typed : {"example.org", "http://h/./x", "./does-not-exist.html", "/abs/path", "~/x", ""})
    EXPECT_EQ(addressForHandOver(typed), typed);
}

}  // namespace
}  // namespace velmora::app
