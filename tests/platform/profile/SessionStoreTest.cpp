// The page a run shows, kept for the next run after a crash: the file's form and its reading, what a
// run that did not end cleanly leaves to offer back, and the store's worker, which reads the last
// run's files before it marks this run as going, writes at most once per interval without losing
// the newest page, replaces its files whole and removes the marker on close. Real: files in a
// scratch folder, the worker thread. Faked: the loop (the manual one, whose clock the test moves).

#include "platform/profile/SessionStore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/forms/ManualLoop.h"
#include "support/ScratchFolder.h"

namespace velmora::profile {
namespace {

namespace fs = std::filesystem;

void writeFile(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

KeptPage page(const std::string& address, bool loading = false) {
  return KeptPage{.state = "history of " + address, .address = address, .loading = loading};
}

TEST(KeptPageFileTest, APageComesBackAsItWasKeptWhateverBytesItsHistoryHolds) {
  const KeptPage binary{.state = std::string("a\0b\nstate 3\n\xff", 13), .address = "http://a.test/x?y=\n", .loading = true};
  EXPECT_EQ(decodeKeptPage(encodeKeptPage(binary)), binary);
  const KeptPage empty{.state = "s", .address = "", .loading = false};
  EXPECT_EQ(decodeKeptPage(encodeKeptPage(empty)), empty);
}

TEST(KeptPageFileTest, ADamagedFileIsNoPage) {
  const std::string good = encodeKeptPage(page("http://a.test/"));
  struct Case {
    const char* what;
    std::string bytes;
  };
  const std::vector<Case> cases{
      {"empty", ""},
      {"another file", "SQLite format 3"},
      {"cut short", good.substr(0, good.size() - 3)},
      {"cut after a length", good.substr(0, good.find("state ") + 9)},
      {"a byte more", good + "x"},
      {"no history", encodeKeptPage(KeptPage{.state = "", .address = "http://a.test/"})},
      {"a length beyond the file", "Velmora session 1\nloading 1\n0\naddress 99999999\nx\n"},
      {"a length too long to read", "Velmora session 1\nloading 1\n0\naddress 99999999999999999999\nx\n"},
      {"a length that is no number", "Velmora session 1\nloading 1\n0\naddress -1\nx\n"},
      {"loading neither 0 nor 1", "Velmora session 1\nloading 1\n2\naddress 0\n\nstate 1\ns\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(decodeKeptPage(c.bytes), std::nullopt) << c.what;
}

TEST(PageToOfferBackTest, OnlyARunThatDidNotEndCleanlyAndDidNotJustRestoreIsOfferedBack) {
  struct Case {
    const char* what;
    std::optional<std::string> marker;
    std::optional<std::string> session;
    bool offered;
  };
  const std::string kept = encodeKeptPage(page("http://a.test/"));
  const std::vector<Case> cases{
      {"a run that is going or crashed", "running\n", kept, true},
      {"a clean end", std::nullopt, kept, false},
      {"no run before", std::nullopt, std::nullopt, false},
      {"a crash soon after a restore", "restored\n", kept, false},
      {"a crash before any page", "running\n", std::nullopt, false},
      {"a damaged page", "running\n", kept.substr(0, 20), false},
  };
  for (const Case& c : cases) {
    testing::ScratchFolder scratch;
    if (c.marker) writeFile(scratch.path() / kRunningMarker, *c.marker);
    if (c.session) writeFile(scratch.path() / kSessionFile, *c.session);
    const std::optional<KeptPage> offered = pageToOfferBack(scratch.path().string());
    EXPECT_EQ(offered.has_value(), c.offered) << c.what;
    if (offered && c.offered) {
      EXPECT_EQ(*offered, page("http://a.test/")) << c.what;
    }
  }
}

class SessionStoreTest : public ::testing::Test {
 protected:
  std::string folder() const { return scratch_.path().string(); }

  // A store whose writes the test can wait for on the loop.
  std::unique_ptr<SessionStore> start(std::optional<KeptPage>* lastRun = nullptr) {
    bool answered = false;
    auto store = std::make_unique<SessionStore>(loop_, folder(), [&answered, lastRun](std::optional<KeptPage> page) {
      if (lastRun) *lastRun = std::move(page);
      answered = true;
    });
    store->onWritten = [this](const KeptPage& written) { loop_.post([this, written] { written_.push_back(written); }); };
    while (!answered) loop_.waitForPosted();
    return store;
  }
  void waitForWrites(std::size_t count) {
    while (written_.size() < count) loop_.waitForPosted();
  }
  // What a run starting now would be offered, as if this one had just crashed.
  std::optional<KeptPage> offeredAfterACrashNow() const { return pageToOfferBack(folder()); }

  testing::ScratchFolder scratch_;
  forms::ManualLoop loop_;
  std::vector<KeptPage> written_;
};

TEST_F(SessionStoreTest, TheLastRunsPageComesOnTheLoopBeforeThisRunMarksItselfGoing) {
  writeFile(scratch_.path() / kRunningMarker, "running\n");
  writeFile(scratch_.path() / kSessionFile, encodeKeptPage(page("http://crashed.test/", true)));
  std::optional<KeptPage> lastRun;
  auto store = start(&lastRun);
  EXPECT_EQ(lastRun, page("http://crashed.test/", true));
  store->close();
  EXPECT_FALSE(fs::exists(scratch_.path() / kRunningMarker));
}

TEST_F(SessionStoreTest, WritesComeAtMostOncePerIntervalAndTheNewestPageIsNeverLost) {
  std::optional<KeptPage> lastRun = page("unset");
  auto store = start(&lastRun);
  EXPECT_EQ(lastRun, std::nullopt);  // an empty folder: nothing to offer

  store->keep(page("http://a.test/"));  // the first write goes at once
  waitForWrites(1);
  // The page is taken when its write is due: of a series within the interval, only the last, once.
  int takenB = 0, takenC = 0;
  store->keep([&] { return ++takenB, page("http://b.test/"); });
  store->keep([&] { return ++takenC, page("http://c.test/"); });
  loop_.advance(999);
  loop_.runPosted();
  EXPECT_EQ(written_.size(), 1u);
  EXPECT_EQ(offeredAfterACrashNow(), page("http://a.test/"));
  loop_.advance(1);  // a second after the first write: the newest page, and only that
  waitForWrites(2);
  EXPECT_EQ(written_, (std::vector<KeptPage>{page("http://a.test/"), page("http://c.test/")}));
  EXPECT_EQ(takenB, 0);
  EXPECT_EQ(takenC, 1);

  loop_.advance(5000);  // long after the last write: at once again
  store->keep(page("http://d.test/", true));
  waitForWrites(3);
  EXPECT_EQ(offeredAfterACrashNow(), page("http://d.test/", true));

  // A clean close leaves nothing to offer and no file half written; a page still waiting is not
  // even taken, since no next run will ask for it.
  int takenE = 0;
  store->keep([&] { return ++takenE, page("http://e.test/"); });
  store->close();
  store->keep(page("http://f.test/"));
  loop_.advance(5000);
  loop_.runPosted();
  EXPECT_EQ(takenE, 0);
  EXPECT_EQ(written_.size(), 3u);
  EXPECT_EQ(decodeKeptPage(readFile(scratch_.path() / kSessionFile)), page("http://d.test/", true));
  EXPECT_EQ(offeredAfterACrashNow(), std::nullopt);
  std::vector<std::string> files;
  for (const auto& entry : fs::directory_iterator(scratch_.path())) files.push_back(entry.path().filename());
  EXPECT_EQ(files, std::vector<std::string>{kSessionFile});
}

TEST_F(SessionStoreTest, AHistoryThatMustNotBeKeptRemovesTheKeptPage) {
  auto store = start();
  store->keep(page("http://a.test/"));
  waitForWrites(1);
  loop_.advance(1000);
  store->keep(KeptPage{.state = "", .address = "http://user:secret@a.test/"});
  waitForWrites(2);
  EXPECT_FALSE(fs::exists(scratch_.path() / kSessionFile));
  EXPECT_EQ(offeredAfterACrashNow(), std::nullopt);
}

TEST_F(SessionStoreTest, ARunThatEndsSoonAfterItsRestoreIsNotOfferedBackAndOneThatEndsLaterIs) {
  auto store = start();
  store->restored();
  store->keep(page("http://restored.test/"));
  waitForWrites(1);  // the worker writes in order: the marker before the page
  EXPECT_EQ(offeredAfterACrashNow(), std::nullopt);
  loop_.advance(29000);
  store->keep(page("http://next.test/"));
  waitForWrites(2);
  EXPECT_EQ(offeredAfterACrashNow(), std::nullopt);
  loop_.advance(1000);  // 30 s after the restore, and a second after the last write
  store->keep(page("http://later.test/"));
  waitForWrites(3);
  EXPECT_EQ(offeredAfterACrashNow(), page("http://later.test/"));
}

}  // namespace
}  // namespace velmora::profile
