// The remembered addresses kept off the loop: visits and searches go to the history's worker, the
// answers come back through the loop's posted tasks, a damaged file is moved aside by the worker and
// said once, and closing writes what is queued and leaves the file without its log. Real: SQLite,
// files in a scratch folder, the worker thread. Faked: the loop (the manual one, which the worker
// posts into from its own thread).

#include "platform/profile/HistoryService.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/forms/ManualLoop.h"
#include "support/ScratchFolder.h"

namespace velmora::profile {
namespace {

namespace fs = std::filesystem;

constexpr const char* kDate = "2026-12-14";

class HistoryServiceTest : public ::testing::Test {
 protected:
  fs::path file() const { return scratch_ / kHistoryDatabase; }

  // Searches and waits on the loop for the answer.
  std::vector<std::string> search(HistoryService& history, const std::string& typed) {
    std::vector<std::string> found;
    bool answered = false;
    std::thread::id answeredOn;
    history.search(typed, 10, [&](std::vector<RememberedPage> pages) {
      for (const RememberedPage& page : pages) found.push_back(page.address + " " + std::to_string(page.visits));
      answered = true;
      answeredOn = std::this_thread::get_id();
    });
    while (!answered) loop_.waitForPosted();
    EXPECT_EQ(answeredOn, std::this_thread::get_id()) << "the answer must come on the loop";
    return found;
  }

  testing::ScratchFolder scratch_;
  forms::ManualLoop loop_;
};

TEST_F(HistoryServiceTest, VisitsAreWrittenOnTheWorkerAndEachSearchSeesTheVisitsBeforeIt) {
  HistoryService history(loop_, scratch_.path().string(), kDate);
  for (const char* address : {"http://a.test/", "http://b.test/", "http://b.test/", "velmora://home/"})
    history.remember(address, "Seite");
  EXPECT_EQ(search(history, "test"), (std::vector<std::string>{"http://b.test/ 2", "http://a.test/ 1"}));
  history.remember("http://a.test/", "");
  history.remember("http://a.test/", "");
  EXPECT_EQ(search(history, "a.test"), std::vector<std::string>{"http://a.test/ 3"});
  EXPECT_TRUE(search(history, "nirgends").empty());
}

TEST_F(HistoryServiceTest, CloseWritesWhatIsQueuedLeavesNoLogAndDeliversNothingMore) {
  HistoryService history(loop_, scratch_.path().string(), kDate);
  ASSERT_EQ(search(history, "x"), std::vector<std::string>{});  // the file is open, its log in use
  ASSERT_TRUE(fs::exists(file().string() + "-wal"));
  for (int i = 0; i < 50; ++i) history.remember("http://p" + std::to_string(i) + ".test/", "Seite");
  bool answered = false;
  history.search("test", 10, [&](std::vector<RememberedPage>) { answered = true; });
  history.close();
  loop_.runPosted();
  EXPECT_FALSE(answered) << "an answer after the close";
  EXPECT_FALSE(fs::exists(file().string() + "-wal"));
  EXPECT_FALSE(fs::exists(file().string() + "-shm"));
  // Everything is in the file itself.
  EXPECT_EQ(AddressHistory::open(file().string())->size(), 50u);
  fs::remove(file());

  // Closed, it takes nothing more, and a second close is nothing.
  history.remember("http://spaet.test/", "Zu spät");
  history.search("test", 10, [&](std::vector<RememberedPage>) { answered = true; });
  history.close();
  loop_.runPosted();
  EXPECT_FALSE(answered);
  EXPECT_FALSE(fs::exists(file()));
}

TEST_F(HistoryServiceTest, ADamagedFileIsMovedAsideOnTheWorkerSaidOnceOnTheLoopAndANewOneWorks) {
  const std::string damaged(16384, 'x');
  std::ofstream(file(), std::ios::binary) << damaged;
  std::vector<MovedDatabase> said;
  HistoryService history(loop_, scratch_.path().string(), kDate,
                         [&](const MovedDatabase& moved) { said.push_back(moved); });
  history.remember("http://neu.test/", "Neu");
  EXPECT_EQ(search(history, "neu"), std::vector<std::string>{"http://neu.test/ 1"});
  // The notice was posted before the answer, so it has run by now, and only once.
  ASSERT_EQ(said.size(), 1u);
  const fs::path kept = scratch_ / "history-damaged-2026-12-14.sqlite";
  EXPECT_EQ(said[0].movedTo, kept.string());
  std::ifstream keptFile(kept, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(keptFile), {}), damaged);
}

TEST_F(HistoryServiceTest, WithoutAUsableFileVisitsAreLostAndSearchesAnswerEmpty) {
  // A folder where the file should be cannot be opened, nor moved aside as a damaged file.
  fs::create_directory(file());
  bool movedAside = false;
  HistoryService history(loop_, scratch_.path().string(), kDate, [&](const MovedDatabase&) { movedAside = true; });
  history.remember("http://a.test/", "Seite");
  EXPECT_TRUE(search(history, "a").empty());
  history.close();
  EXPECT_FALSE(movedAside);
  EXPECT_TRUE(fs::is_directory(file()));
}

}  // namespace
}  // namespace velmora::profile
