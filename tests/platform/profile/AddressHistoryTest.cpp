// The remembered addresses: which pages match what is typed, their order, the bound, and what is
// never written down. Real: SQLite and files in a scratch folder.

#include "platform/profile/AddressHistory.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "platform/profile/AddressMatch.h"
#include "support/ScratchFolder.h"

namespace velmora::profile {
namespace {

TEST(TypedWordsTest, MatchesEveryWordInAddressOrTitleWhateverTheCase) {
  struct Case {
    const char* typed;
    const char* address;
    const char* title;
    bool matches;
  };
  const Case cases[] = {
      {"exam", "https://www.example.com/", "", true},
      {"EXAMPLE.com/n", "https://example.com/news", "", true},
      {"news", "https://example.com/", "Example News", true},
      {"news exam", "https://example.com/", "Example News", true},  // one word in each
      {"  news   exam ", "https://example.com/", "Example News", true},
      {"news sport", "https://example.com/", "Example News", false},  // every word must occur
      {"ÜBER", "https://example.com/", "Über uns", true},             // case folded beyond ASCII
      {"straße", "https://example.com/", "STRASSE", true},            // as GLib folds it
      {"com/ex", "https://example.com/", "Example", false},           // not across address and title
      {"comex", "https://example.com/", "Example", false},
      {"", "https://example.com/", "Example", false},  // nothing typed offers nothing
      {"   ", "https://example.com/", "Example", false},
      {"q", "file:///home/q.html", "", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TypedWords(c.typed).matches(c.address, c.title), c.matches)
        << '"' << c.typed << "\" in " << c.address << " / " << c.title;
}

TEST(AddressHistoryTest, RemembersOnlyPagesWorthOfferingAgain) {
  struct Case {
    std::string address;
    bool remembered;
  };
  const Case cases[] = {
      {"http://example.com/", true},
      {"HTTPS://example.com/a?b#c", true},
      {"file:///home/user/page.html", true},
      {"https://user@example.com/", true},
      {"https://user:secret@example.com/", false},  // a password is never written down
      {"https://example.com/a:b@c", true},          // a colon and an at sign in the path are no password
      {"velmora://home/", false},
      {"velmora://navcancl/", false},
      {"about:blank", false},
      {"data:text/html,<b>x</b>", false},
      {"javascript:alert(1)", false},
      {"", false},
      {"https://example.com/" + std::string(9000, 'a'), false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(AddressHistory::worthRemembering(c.address), c.remembered) << c.address.substr(0, 60);
}

class AddressHistoryFileTest : public ::testing::Test {
 protected:
  std::string path() const { return (scratch_ / kHistoryDatabase).string(); }
  std::unique_ptr<AddressHistory> open(std::size_t bound = AddressHistory::kBound) {
    auto history = AddressHistory::open(path(), bound);
    EXPECT_NE(history, nullptr);
    return history;
  }
  static std::vector<std::string> addresses(const std::vector<RememberedPage>& pages) {
    std::vector<std::string> found;
    for (const RememberedPage& p : pages) found.push_back(p.address);
    return found;
  }

  testing::ScratchFolder scratch_;
};

TEST_F(AddressHistoryFileTest, OffersTheMostVisitedFirstThenTheMostRecent) {
  struct Visit {
    const char* address;
    const char* title;
    std::int64_t when;
  };
  const Visit visits[] = {
      {"http://a.test/seite", "Alpha", 100},  {"http://b.test/seite", "Beta", 200},
      {"http://c.test/seite", "Gamma", 300},  {"http://b.test/seite", "", 400},  // no title keeps Beta
      {"http://d.test/other", "Delta", 500},  {"http://e.test/seite", "Epsilon", 600},
      {"http://a.test/seite", "Alpha", 50},   // an earlier clock still counts the visit
  };
  auto history = open();
  for (const Visit& v : visits) history->remember(v.address, v.title, v.when);

  struct Case {
    const char* typed;
    std::size_t limit;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      // a and b twice (b more recently), then the single visits, newest first
      {"seite", 10, {"http://b.test/seite", "http://a.test/seite", "http://e.test/seite", "http://c.test/seite"}},
      {"seite", 2, {"http://b.test/seite", "http://a.test/seite"}},
      {"BETA", 10, {"http://b.test/seite"}},  // by title
      {"test delta", 10, {"http://d.test/other"}},
      {"nowhere", 10, {}},
      {"", 10, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(addresses(history->bestMatches(c.typed, c.limit)), c.expected) << c.typed;

  const std::vector<RememberedPage> beta = history->bestMatches("beta", 1);
  ASSERT_EQ(beta.size(), 1u);
  EXPECT_EQ(beta[0], (RememberedPage{.address = "http://b.test/seite", .title = "Beta", .lastVisit = 400, .visits = 2}));
  EXPECT_EQ(history->size(), 5u);
}

TEST_F(AddressHistoryFileTest, SurvivesReopeningAndLeavesOutWhatIsNotWorthIt) {
  open()->remember("http://a.test/", "Alpha", 1);
  {
    auto history = open();
    history->remember("velmora://home/", "Velmora Startseite", 2);
    history->remember("https://u:pw@a.test/", "Secret", 3);
    history->remember("http://a.test/", "Alpha neu", 4);
  }
  auto again = open();
  EXPECT_EQ(again->size(), 1u);
  EXPECT_EQ(again->bestMatches("a", 10),
            (std::vector<RememberedPage>{{.address = "http://a.test/", .title = "Alpha neu", .lastVisit = 4, .visits = 2}}));
}

TEST_F(AddressHistoryFileTest, KeepsAtMostItsBoundAndDropsTheOldest) {
  auto history = open(3);
  history->remember("http://1.test/", "", 10);
  history->remember("http://2.test/", "", 20);
  history->remember("http://3.test/", "", 30);
  history->remember("http://1.test/", "", 40);  // visited again: no longer the oldest
  history->remember("http://4.test/", "", 50);  // drops 2
  EXPECT_EQ(history->size(), 3u);
  EXPECT_EQ(addresses(history->bestMatches("test", 10)),
            (std::vector<std::string>{"http://1.test/", "http://4.test/", "http://3.test/"}));
  history.reset();

  // A file that holds more than the bound (kept under a larger one) comes down to it when opened.
  open(10)->remember("http://5.test/", "", 60);
  auto smaller = open(2);
  EXPECT_EQ(smaller->size(), 2u);
  // The newest two stay: 5, then 4; 1, though visited twice, was visited before them.
  EXPECT_EQ(addresses(smaller->bestMatches("test", 10)), (std::vector<std::string>{"http://5.test/", "http://4.test/"}));
}

TEST_F(AddressHistoryFileTest, TheFullDefaultBoundHoldsTenThousandPages) {
  auto history = open();
  // Filled the way a long use fills it, in one transaction to be quick.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path().c_str(), &db), SQLITE_OK);
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  for (std::size_t i = 0; i < AddressHistory::kBound; ++i) {
    const std::string sql = "INSERT INTO pages (address, title, last_visit, visits) VALUES ('http://site" +
                            std::to_string(i) + ".test/', 'Seite', " + std::to_string(1000 + i) + ", 1)";
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  }
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  history = open();
  EXPECT_EQ(history->size(), AddressHistory::kBound);
  history->remember("http://new.test/", "Neu", 1'000'000);
  EXPECT_EQ(history->size(), AddressHistory::kBound);
  EXPECT_TRUE(history->bestMatches("site0.test", 10).empty());
  EXPECT_EQ(history->bestMatches("site1.test", 10).size(), 1u);
  EXPECT_EQ(history->bestMatches("new.test", 10).size(), 1u);
}

TEST_F(AddressHistoryFileTest, AFileThatIsNoHistoryIsRefused) {
  // A table of the same name made by something else: the history is not kept rather than mixed in.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path().c_str(), &db), SQLITE_OK);
  sqlite3_exec(db, "CREATE TABLE pages (id INTEGER PRIMARY KEY, body BLOB)", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  EXPECT_EQ(AddressHistory::open(path()), nullptr);
  // Nor can a folder be one.
  EXPECT_EQ(AddressHistory::open(scratch_.path().string()), nullptr);
}

}  // namespace
}  // namespace velmora::profile
