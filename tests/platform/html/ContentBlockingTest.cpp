// Content blocking in the real view: a small filter list of the test's own, converted and compiled
// by WebKit into a store in a scratch folder, pages from an HTTP server of the test on 127.0.0.1
// (and on localhost, a second site), the sites let through kept in a scratch profile file. The cases
// run twice: in a view of a private run, and (velmora_content_blocking_tests) in one of a profile
// that keeps its site data, where the refused requests are counted. Real:
// WebKitGTK, its content filter store, the converter, the worker threads, the server. Nothing is
// faked; a restart is a new store object, choices and view over the same folders.

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/html/LocalHttpServer.h"
#include "platform/html/RealViewTest.h"
#include "platform/html/webkit/ContentFilters.h"
#include "platform/profile/BlockingChoices.h"
#include "support/ScratchFolder.h"

namespace velmora::html {
namespace {

using Outcome = FilterListReport::Outcome;

// A profile's view counts the refused requests; a private run's does not know them.
#ifdef VELMORA_KEEPS_SITE_DATA
constexpr bool kCounted = true;
#else
constexpr bool kCounted = false;
#endif

// Paths as the generic rules of the big lists catch them, an exception, and hiding by class on the
// test's two sites, on another site and on every site. The page sees only its sites' rule: the
// program leaves out hiding that names no site.
constexpr const char* kList =
    "[Adblock Plus 2.0]\n"
    "! Title: the test's list\n"
    "/banner-ad.\n"
    "@@/allowed/*\n"
    "127.0.0.1,localhost##.ad-box\n"
    "example.org##.text\n"
    "##.text\n";

// The page reports in its title, once loaded, whether the ad box and the text beside it are shown.
constexpr const char* kPage =
    "<!DOCTYPE html><html><head><title>loading</title></head><body>"
    "<div class=\"ad-box\" id=\"ad\">Werbung</div><div class=\"text\" id=\"text\">Text</div>"
    "<script src=\"/ads/banner-ad.js\"></script>"
    "<img src=\"/img/banner-ad.png\"><img src=\"/allowed/banner-ad.png\"><img src=\"/img/photo.png\">"
    "<script>addEventListener('load', () => { document.title = 'ad ' + "
    "getComputedStyle(document.getElementById('ad')).display + ', text ' + "
    "getComputedStyle(document.getElementById('text')).display; });</script>"
    "</body></html>";

constexpr const char* kFiltered = "ad none, text block";
constexpr const char* kUnfiltered = "ad block, text block";

class ContentBlockingTest : public testing::RealViewTest {
 protected:
  void SetUp() override {
    listFile = scratch.file("lists/easylist.txt", kList).string();
    testing::LocalHttpServer::Response script;
    script.contentType = "text/javascript";
    script.body = "var seen = true;";
    server.add("/ads/banner-ad.js", script);
    // While the page waits for its script, WebKit fetches the pictures further down ahead of time.
    // They are real pictures: one that fails to decode is thrown away and asked for a second time.
    for (const char* path : {"/img/banner-ad.png", "/allowed/banner-ad.png", "/img/photo.png"})
      server.add(path, testing::LocalHttpServer::Response::onePixelPng());
    server.addPage("/", kPage);
    start();
  }
  void TearDown() override {
    RealViewTest::TearDown();
    filters.reset();
    choices.reset();
  }

  // A start of the program: the choices, then the filters, then the view, which gets the filters
  // once they are ready. Returns the list's outcome.
  Outcome start() {
    if (view) RealViewTest::TearDown();
    filters.reset();
    choices.reset();
    report.reset();
    bool read = false;
    choices.emplace(loop, (scratch / profile::BlockingChoices::kFileName).string(), [&read] { read = true; });
    EXPECT_TRUE(waitUntil([&] { return read; }));
    filters = std::make_unique<ContentFilters>(
        ContentFilters::Options{.lists = {{"easylist", listFile}},
                                .storeFolder = (scratch / "cache/content-filters").string(),
                                .choices = &*choices,
                                .listDone = [this](const FilterListReport& r) { report = r; }});
    RealViewTest::SetUp();
    EXPECT_TRUE(waitUntil([&] { return report.has_value(); }));
    return report ? report->outcome : Outcome::Failed;
  }

  // Loads the page from the host and waits until it has said what it shows.
  std::string load(const std::string& host) {
    const std::string url = "http://" + host + ":" + std::to_string(server.port()) + "/";
    int documents = 0;
    view->onDocumentComplete = [&documents] { ++documents; };
    view->Navigate(url);
    EXPECT_TRUE(waitUntil([&] { return documents > 0 && view->LocationName().starts_with("ad "); }));
    EXPECT_EQ(view->LocationURL(), url);
    view->onDocumentComplete = nullptr;
    return view->LocationName();
  }
  // Rewrites the note beside the compiled filters as an older program wrote it: the list's checksum
  // and the number of parts, without the conversion that made them.
  void noteWithoutConversion() {
    const auto note = scratch / "cache/content-filters/easylist.source";
    std::string checksum, parts;
    std::ifstream(note) >> checksum >> parts;
    ASSERT_FALSE(parts.empty());
    std::ofstream(note, std::ios::trunc) << checksum << ' ' << parts << '\n';
  }
  int blockedHits() const { return server.hits("/ads/banner-ad.js") + server.hits("/img/banner-ad.png"); }

  testing::ScratchFolder scratch;
  std::string listFile;
  testing::LocalHttpServer server;
  std::optional<profile::BlockingChoices> choices;
  std::unique_ptr<ContentFilters> filters;
  std::optional<FilterListReport> report;
};

TEST_F(ContentBlockingTest, BlockedRequestsNeverReachTheServerHiddenElementsAreNotShownAndTheCountSaysHowMany) {
  ASSERT_EQ(report->outcome, Outcome::Compiled) << report->failure;
  EXPECT_EQ(load("127.0.0.1"), kFiltered);
  if (kCounted) {
    EXPECT_TRUE(waitUntil([&] { return view->BlockedRequests() == 2u; })) << view->BlockedRequests().value_or(0);
  } else {
    EXPECT_EQ(view->BlockedRequests(), std::nullopt);
  }
  EXPECT_EQ(blockedHits(), 0);
  EXPECT_EQ(server.hits("/allowed/banner-ad.png"), 1) << "the exception lets its resource through";
  EXPECT_EQ(server.hits("/img/photo.png"), 1);
  EXPECT_TRUE(view->BlockingAvailable());
  EXPECT_TRUE(view->BlockingOn());
}

TEST_F(ContentBlockingTest, ASiteSwitchedOffLoadsEverythingFromItsNextLoadOnAndStaysSoAfterARestart) {
  EXPECT_EQ(load("127.0.0.1"), kFiltered);
  view->setBlockingOn(false);
  EXPECT_FALSE(view->BlockingOn());
  EXPECT_EQ(load("127.0.0.1"), kUnfiltered);
  EXPECT_EQ(server.hits("/ads/banner-ad.js"), 1);
  EXPECT_EQ(server.hits("/img/banner-ad.png"), 1);
  if (kCounted) {
    EXPECT_EQ(view->BlockedRequests(), 0u);
  }
  // Another site is still filtered, and so is the first one's after it.
  EXPECT_EQ(load("localhost"), kFiltered);
  EXPECT_TRUE(view->BlockingOn());

  EXPECT_EQ(start(), Outcome::Loaded) << "a later start loads the compiled filters";
  EXPECT_EQ(load("localhost"), kFiltered);
  EXPECT_EQ(load("127.0.0.1"), kUnfiltered);
  EXPECT_FALSE(view->BlockingOn());
  view->setBlockingOn(true);
  EXPECT_EQ(load("127.0.0.1"), kFiltered);
}

TEST_F(ContentBlockingTest, TheStoreIsCompiledOnceAndAgainForAChangedListADamagedStoreOrAnOlderConversion) {
  ASSERT_EQ(report->outcome, Outcome::Compiled) << report->failure;
  EXPECT_GT(report->rules, 0u);
  const auto damage = [this] {
    for (const auto& entry : std::filesystem::directory_iterator(scratch / "cache/content-filters"))
      if (entry.path().extension() != ".source") std::ofstream(entry.path(), std::ios::binary | std::ios::trunc) << "damaged";
  };
  struct Step {
    const char* what;
    std::function<void()> before;
    Outcome outcome;
  };
  const Step steps[] = {
      {"a later start", [] {}, Outcome::Loaded},
      {"a changed list", [this] { std::ofstream(listFile, std::ios::app) << "/other-ad.\n"; }, Outcome::Compiled},
      {"a start after it", [] {}, Outcome::Loaded},
      {"a damaged store", damage, Outcome::Compiled},
      {"a start after the rebuild", [] {}, Outcome::Loaded},
      {"a store noted by an older conversion", [this] { noteWithoutConversion(); }, Outcome::Compiled},
      {"a start after that", [] {}, Outcome::Loaded},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.before();
    EXPECT_EQ(start(), step.outcome) << report->failure;
    server.addPage("/", kPage);
    EXPECT_EQ(load("127.0.0.1"), kFiltered);
  }
}

TEST_F(ContentBlockingTest, AListThatCannotBeReadBlocksNothingAndTheViewStillLoads) {
  std::filesystem::remove(listFile);
  EXPECT_EQ(start(), Outcome::Failed);
  EXPECT_EQ(load("127.0.0.1"), kUnfiltered);
}

}  // namespace
}  // namespace velmora::html
