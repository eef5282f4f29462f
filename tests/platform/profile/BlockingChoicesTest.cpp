// The sites the user switched content blocking off for: kept in the profile's file across a
// restart, read and written by the worker while the loop's answers come from memory, and kept in
// memory only by a run without saved data. Real: the file in a scratch folder, the worker thread.
// Faked: the loop (the manual one, which the worker posts into from its own thread).

#include "platform/profile/BlockingChoices.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/forms/ManualLoop.h"
#include "support/ScratchFolder.h"

namespace velmora::profile {
namespace {

class BlockingChoicesTest : public ::testing::Test {
 protected:
  std::string file() const { return (scratch_ / BlockingChoices::kFileName).string(); }
  std::string fileText() const {
    std::ifstream in(file());
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // Waits on the loop until the worker has read the file.
  void waitUntilRead(bool& read) {
    while (!read) loop_.waitForPosted();
  }

  testing::ScratchFolder scratch_;
  forms::ManualLoop loop_;
};

TEST_F(BlockingChoicesTest, ChoicesSurviveARestartWithoutRegardToCase) {
  {
    bool read = false;
    BlockingChoices choices(loop_, file(), [&] { read = true; });
    waitUntilRead(read);
    EXPECT_TRUE(choices.blockingOn("news.example"));
    choices.setBlockingOn("News.Example", false);
    choices.setBlockingOn("shop.example", false);
    choices.setBlockingOn("shop.example", true);
    EXPECT_FALSE(choices.blockingOn("news.example"));
    EXPECT_TRUE(choices.blockingOn("shop.example"));
    EXPECT_TRUE(choices.blockingOn("")) << "no site is always filtered";
  }
  EXPECT_EQ(fileText(), "news.example\n");
  bool read = false;
  BlockingChoices again(loop_, file(), [&] { read = true; });
  EXPECT_TRUE(again.blockingOn("news.example")) << "nothing is known before the worker has read the file";
  waitUntilRead(read);
  EXPECT_FALSE(again.blockingOn("NEWS.example"));
  EXPECT_TRUE(again.blockingOn("shop.example"));
}

TEST_F(BlockingChoicesTest, AChoiceMadeBeforeTheFileIsReadWinsAndKeepsTheFilesOtherSites) {
  scratch_.file(BlockingChoices::kFileName, "a.example\n  b.example \n\nc.example\n");
  bool read = false;
  {
    BlockingChoices choices(loop_, file(), [&] { read = true; });
    // The loop has not run the worker's answer yet: these come first.
    choices.setBlockingOn("b.example", true);
    choices.setBlockingOn("d.example", false);
    waitUntilRead(read);
    EXPECT_FALSE(choices.blockingOn("a.example"));
    EXPECT_TRUE(choices.blockingOn("b.example"));
    EXPECT_FALSE(choices.blockingOn("c.example"));
    EXPECT_FALSE(choices.blockingOn("d.example"));
  }
  EXPECT_EQ(fileText(), "a.example\nc.example\nd.example\n");
}

TEST_F(BlockingChoicesTest, ARunWithoutSavedDataRemembersForTheRunAndWritesNothing) {
  BlockingChoices choices(loop_, "");
  choices.setBlockingOn("news.example", false);
  EXPECT_FALSE(choices.blockingOn("news.example"));
  choices.close();
  EXPECT_TRUE(std::filesystem::is_empty(scratch_.path()));
}

}  // namespace
}  // namespace velmora::profile
