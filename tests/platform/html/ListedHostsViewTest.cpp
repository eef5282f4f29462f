// Content blocking with EasyList and EasyPrivacy as Debian ships them, real: the lists converted and
// compiled by WebKit into a scratch store, WebKitGTK in a GTK window under the X server, an HTTP
// server of the test on port 80. The test runs in namespaces of its own
// (tests/support/local_names.py), where hosts that the lists name are 127.0.0.1, as are the page's
// own, and nothing else can be reached.

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/forms/Application.h"
#include "platform/forms/Form.h"
#include "platform/gtk/GlibEventLoop.h"
#include "platform/html/LocalHttpServer.h"
#include "platform/html/webkit/ContentFilters.h"
#include "platform/html/webkit/WebKitHtmlView.h"
#include "support/RunLoopUntil.h"
#include "support/ScratchFolder.h"

namespace velmora::html {
namespace {

TEST(ListedHostsViewTest, RequestsToHostsTheListsNameNeverLeaveThePageWhileThePagesOwnDo) {
  const std::vector<FilterList> lists = findFilterLists();
  ASSERT_EQ(lists.size(), 2u) << "EasyList and EasyPrivacy are missing: scripts/install-deps installs them";
  testing::ScratchFolder scratch;
  gtk::GlibEventLoop loop;
  forms::Application app{loop, nullptr};
  forms::Form form{app, "Velmora"};
  std::size_t ready = 0;
  ContentFilters filters({.lists = lists,
                          .storeFolder = (scratch / "content-filters").string(),
                          .choices = nullptr,
                          .listDone = [&ready](const FilterListReport& report) {
                            EXPECT_EQ(report.outcome, FilterListReport::Outcome::Compiled) << report.failure;
                            ++ready;
                          }});
  ASSERT_TRUE(testing::runLoopUntil([&] { return ready == lists.size(); }, 600));

  // One server answers every host; each host's request has a path of its own.
  testing::LocalHttpServer server(80);
  testing::LocalHttpServer::Response resource;
  resource.contentType = "text/javascript";
  resource.body = "/* nothing */";
  struct Request {
    const char* url;
    const char* path;
    bool blocked;
  };
  const Request requests[] = {
      {"http://ib.adnxs.com/one.js", "/one.js", true},                               // EasyList: ||adnxs.com^
      {"http://pagead2.googlesyndication.com/pagead/two.js", "/pagead/two.js", true},  // ||googlesyndication.com/pagead/
      {"http://www.google-analytics.com/three.js", "/three.js", true},  // EasyPrivacy: a third party's script
      {"http://plain.example.org/four.js", "/four.js", false},
      {"http://www.example.org/five.js", "/five.js", false},
  };
  std::string html = "<!DOCTYPE html><html><head><title>loading</title>";
  for (const Request& r : requests) {
    server.add(r.path, resource);
    html += std::string("<script src=\"") + r.url + "\"></script>";
  }
  html += "</head><body><script>addEventListener('load', () => { document.title = 'loaded'; });</script></body></html>";
  server.addPage("/", html);

  WebKitHtmlView view(form, "WebBrowser1");
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_container_add(GTK_CONTAINER(window), static_cast<GtkWidget*>(view.nativeWidget()));
  gtk_widget_show_all(window);
  view.Navigate("http://www.example.org/");
  EXPECT_TRUE(testing::runLoopUntil([&] { return view.LocationName() == "loaded"; })) << view.LocationName();
  for (const Request& r : requests) EXPECT_EQ(server.hits(r.path), r.blocked ? 0 : 1) << r.url;
  gtk_widget_destroy(window);
}

}  // namespace
}  // namespace velmora::html
