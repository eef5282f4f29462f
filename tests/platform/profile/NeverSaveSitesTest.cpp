// The sites never asked about for their logins: read by a worker at start and handed to the loop,
// written whole by the worker as soon as one is added. Real: the file in a scratch folder, the
// worker thread. Faked: the loop (the manual one, which the worker posts to).

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "platform/forms/ManualLoop.h"
#include "platform/profile/NeverSaveSites.h"
#include "support/ScratchFolder.h"

namespace velmora::profile {
namespace {

class NeverSaveSitesTest : public ::testing::Test {
 protected:
  std::string fileText() const {
    std::ifstream file(scratch_ / kNeverSaveFile);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }
  void waitLoaded(const NeverSaveSites& sites) {
    while (!sites.loaded()) loop_.waitForPosted();
  }
  forms::ManualLoop loop_;
  testing::ScratchFolder scratch_;
};

TEST_F(NeverSaveSitesTest, ASiteAddedIsWrittenAtOnceAndReadByTheNextStart) {
  {
    NeverSaveSites sites(loop_, scratch_.path().string());
    waitLoaded(sites);
    EXPECT_TRUE(sites.sites().empty());
    sites.add("https://b.test");
    sites.add("https://a.test:8443");
    sites.add("https://b.test");
    // Not at the program's end: close() only waits for the write already asked for.
    sites.close();
    EXPECT_EQ(fileText(), "https://a.test:8443\nhttps://b.test\n");
  }
  bool loadedOnTheLoop = false;
  std::thread::id loadedOn;
  NeverSaveSites next(loop_, scratch_.path().string(), [&] {
    loadedOnTheLoop = true;
    loadedOn = std::this_thread::get_id();
  });
  // A site added before the file has been read stays beside those the file names.
  next.add("http://c.test");
  waitLoaded(next);
  EXPECT_TRUE(loadedOnTheLoop);
  EXPECT_EQ(loadedOn, std::this_thread::get_id());
  EXPECT_EQ(next.sites(), (std::set<std::string>{"http://c.test", "https://a.test:8443", "https://b.test"}));
  next.close();
  EXPECT_EQ(fileText(), "http://c.test\nhttps://a.test:8443\nhttps://b.test\n");
}

TEST_F(NeverSaveSitesTest, AFileOfEmptyLinesOrNoneAtAllNamesNoSite) {
  EXPECT_TRUE(NeverSaveSites::parse("").empty());
  EXPECT_TRUE(NeverSaveSites::parse("\n\n").empty());
  EXPECT_EQ(NeverSaveSites::parse("https://a.test\n\nhttps://b.test"),
            (std::set<std::string>{"https://a.test", "https://b.test"}));
}

}  // namespace
}  // namespace velmora::profile
