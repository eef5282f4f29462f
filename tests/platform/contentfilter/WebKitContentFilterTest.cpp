// The converter's rules in the real WebKit: compiled by WebKitUserContentFilterStore into a folder
// of the test's own, then applied by a WebKitWebView under the X server to a page from an HTTP
// server that the test runs on 127.0.0.1, which counts the requests that reach it. Nothing is
// faked.

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>
#include <vector>

#include "platform/contentfilter/CompileWithWebKit.h"
#include "platform/contentfilter/FilterListConverter.h"
#include "platform/contentfilter/JsonCheck.h"
#include "platform/html/LocalHttpServer.h"
#include "support/RunLoopUntil.h"
#include "support/ScratchFolder.h"

namespace {

using namespace velmora::contentfilter;
using velmora::contentfilter::testing::compileWithWebKit;
using velmora::contentfilter::testing::JsonCheck;

// One filter of each form the converter writes a rule for.
constexpr const char* everyForm = R"(! every form
||ads.example.com^
||b)" "\xC3\xBC" R"(cher.example^$third-party
|https://ads.example.com/banner|
/banner/*/img^
/img^|
&ad_id=^x
/ad?(x)[y]{z}+.js\
/w)" "\xC3\xA9" R"(rbung.js
/track.$~third-party
/ad.$script,image,stylesheet,xmlhttprequest,subdocument,font,media,ping,websocket,other,popup
/ads.$~script,~image
/ads.$domain=example.com|~shop.example.com|c.com
/ads.$domain=~a.com|~b.com
/Ads.js$match-case
$script,third-party,domain=a.com
/^https?:\/\/[a-z]+\.example\/\d+\.js$/
/ad[\w-]+(?:x)*?\.js/
||a.example^$important
@@||a.example/ok^
@@||site.example^$document
@@|https://site.org/app/$document
@@||forum.example^$generichide
##.ad-banner
example.com,~shop.example.com##.ad
~example.com##div[data-ad="1"]
example.com##div:has(> a.sponsored):not(:has(b)) + p:has(i)
##.sponsor
example.org#@#.sponsor
)";

velmora::testing::LocalHttpServer::Response emptyAnswer(const char* type) {
  velmora::testing::LocalHttpServer::Response answer;
  answer.contentType = type;
  return answer;
}

struct Store {
  velmora::testing::ScratchFolder folder;
  WebKitUserContentFilterStore* store = webkit_user_content_filter_store_new((folder / "filters").c_str());
  ~Store() { g_object_unref(store); }
};

TEST(WebKitContentFilterTest, AcceptsEveryRuleTheConverterWrites) {
  const auto list = convertFilterList(everyForm);
  ASSERT_EQ(list.counts.dropped, 0u);
  Store store;
  int id = 0;
  for (const auto& part : list.parts) {
    const auto whole = compileWithWebKit(store.store, "part-" + std::to_string(id++), part);
    EXPECT_TRUE(whole.accepted) << whole.error;
    // WebKit leaves out a rule it cannot read without a word when others remain, so each rule is
    // also compiled alone, where leaving it out leaves nothing and is refused.
    const auto rules = JsonCheck::arrayMembers(part);
    ASSERT_TRUE(rules) << part;
    for (const auto rule : *rules) {
      const auto alone = compileWithWebKit(store.store, "rule-" + std::to_string(id++), "[" + std::string(rule) + "]");
      EXPECT_TRUE(alone.accepted) << alone.error << " in " << rule;
    }
  }
}

TEST(WebKitContentFilterTest, RefusesWhatTheConverterDrops) {
  // Checks the check above: these are what WebKit's subset lacks, and it refuses each one.
  const char* refused[] = {
      R"j([{"trigger":{"url-filter":"ads(x|y)"},"action":{"type":"block"}}])j",
      R"j([{"trigger":{"url-filter":"ad[0-9]{3}"},"action":{"type":"block"}}])j",
      R"j([{"trigger":{"url-filter":"\\bads"},"action":{"type":"block"}}])j",
      R"j([{"trigger":{"url-filter":"a^b"},"action":{"type":"block"}}])j",
      R"j([{"trigger":{"url-filter":"w\u00e9rbung"},"action":{"type":"block"}}])j",
      R"j([{"trigger":{"url-filter":".*","if-domain":["*B\u00fccher.de"]},"action":{"type":"block"}}])j",
      R"j([{"trigger":{"url-filter":".*","if-domain":["*a.com"],"unless-domain":["b.a.com"]},"action":{"type":"block"}}])j",
      R"j([{"trigger":{"url-filter":".*"},"action":{"type":"css-display-none","selector":"div:-abp-has(.ad)"}}])j",
      R"j([{"trigger":{"url-filter":".*"},"action":{"type":"css-display-none","selector":"a:has(b:has(c))"}}])j",
  };
  Store store;
  int id = 0;
  for (const char* json : refused) EXPECT_FALSE(compileWithWebKit(store.store, "r" + std::to_string(id++), json).accepted) << json;
}

// A page whose own address matches a blocking filter, with pictures and scripts that a list blocks,
// lets through and hides; the page writes into its title whether its two boxes are shown.
class ContentFilterPageTest : public ::testing::Test {
 protected:
  ContentFilterPageTest() {
    const std::string other = "http://localhost:" + std::to_string(server.port());
    server.addPage("/ads/index.html", R"(<!doctype html><title>loading</title>
<img src="/ads/banner.png"><img src="/ads/ok.png">
<script src="/track.js/a.js"></script><img src="/pic/track.js"><img src="/track.jsx">
<img src="/party/near.png"><img src=")" + other + R"(/party/far.png"><script src=")" + other + R"(/host.js"></script>
<div class="ad-banner" id="hidden">ad</div><div class="sponsor" id="shown">kept</div>
<script>onload = () => document.title = ["hidden", "shown"].map(id => getComputedStyle(document.getElementById(id)).display).join(" ");</script>)");
    for (const char* path : {"/ads/banner.png", "/ads/ok.png", "/pic/track.js", "/track.jsx", "/party/near.png", "/party/far.png"})
      server.add(path, emptyAnswer("image/png"));
    for (const char* path : {"/track.js/a.js", "/host.js"}) server.add(path, emptyAnswer("text/javascript"));
  }

  // Converts the list, compiles its parts, shows the page with them and gives its title.
  std::string showPage(const std::string& filters) {
    const auto list = convertFilterList(filters);
    EXPECT_EQ(list.counts.dropped, 0u);
    WebKitUserContentManager* manager = webkit_user_content_manager_new();
    int id = 0;
    for (const auto& part : list.parts) {
      const std::string identifier = "page-" + std::to_string(id++);
      EXPECT_TRUE(compileWithWebKit(store.store, identifier, part).accepted);
      WebKitUserContentFilter* filter = nullptr;
      webkit_user_content_filter_store_load(
          store.store, identifier.c_str(), nullptr,
          [](GObject* source, GAsyncResult* answer, gpointer data) {
            *static_cast<WebKitUserContentFilter**>(data) = webkit_user_content_filter_store_load_finish(
                WEBKIT_USER_CONTENT_FILTER_STORE(source), answer, nullptr);
          },
          &filter);
      EXPECT_TRUE(velmora::testing::runLoopUntil([&] { return filter != nullptr; }, 60));
      if (!filter) continue;
      webkit_user_content_manager_add_filter(manager, filter);
      webkit_user_content_filter_unref(filter);
    }
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    auto* view = WEBKIT_WEB_VIEW(webkit_web_view_new_with_user_content_manager(manager));
    g_object_unref(manager);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    gtk_widget_show_all(window);
    webkit_web_view_load_uri(view, server.url("/ads/index.html").c_str());
    std::string title;
    const auto titled = [&] {
      const gchar* t = webkit_web_view_get_title(view);
      title = t ? t : "";
      return !title.empty() && title != "loading";
    };
    EXPECT_TRUE(velmora::testing::runLoopUntil(titled, 60)) << title;
    gtk_widget_destroy(window);
    return title;
  }

  velmora::testing::LocalHttpServer server;
  Store store;
};

TEST_F(ContentFilterPageTest, BlocksHidesAndLetsThrough) {
  EXPECT_EQ(showPage("/ads/*\n@@/ads/ok.png\n/track.js^\n/party/$third-party\n||localhost^$script\n##.ad-banner\n"
                     "##.sponsor\n127.0.0.1#@#.sponsor\n"),
            "none block")
      << "the generic rule hides; its exception on this site shows";
  EXPECT_EQ(server.hits("/ads/index.html"), 1) << "the page the user opened is never blocked";
  EXPECT_EQ(server.hits("/ads/banner.png"), 0);
  EXPECT_EQ(server.hits("/ads/ok.png"), 1) << "the exception follows the rule it undoes";
  EXPECT_EQ(server.hits("/track.js/a.js"), 0) << "a separator before the path";
  EXPECT_EQ(server.hits("/pic/track.js"), 0) << "a separator at the end of the address";
  EXPECT_EQ(server.hits("/track.jsx"), 1) << "a letter is no separator";
  EXPECT_EQ(server.hits("/party/near.png"), 1);
  EXPECT_EQ(server.hits("/party/far.png"), 0) << "another host is a third party";
  EXPECT_EQ(server.hits("/host.js"), 0) << "a host anchor";
}

struct PageException {
  const char* name;
  std::string filters;
  std::string shown;  // the page's title: whether its generic and its site's box are shown
  int bannerHits;     // of the picture that "/ads/*" blocks
};

class PageExceptionTest : public ContentFilterPageTest, public ::testing::WithParamInterface<PageException> {};

TEST_P(PageExceptionTest, UndoesWhatItNames) {
  EXPECT_EQ(showPage("/ads/*\n##.ad-banner\n127.0.0.1##.sponsor\n" + GetParam().filters), GetParam().shown);
  EXPECT_EQ(server.hits("/ads/banner.png"), GetParam().bannerHits);
}

INSTANTIATE_TEST_SUITE_P(
    Exceptions, PageExceptionTest,
    ::testing::Values(PageException{"whole_site", "@@||127.0.0.1^$document\n", "block block", 1},
                      PageException{"page_address", "@@/ads/index.html$document\n", "block block", 1},
                      PageException{"hiding_on_the_site", "@@||127.0.0.1^$elemhide\n", "block block", 0},
                      PageException{"generic_hiding_on_the_page", "@@/ads/index.html$generichide\n", "block block", 0},
                      PageException{"other_site", "@@||example.org^$document\n@@||example.org^$elemhide\n@@||example.org^\n",
                                    "none none", 0},
                      PageException{"request_of_the_page_itself", "@@/ads/index.html\n", "none none", 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
