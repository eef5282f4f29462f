// The WebKitGTK view, real: WebKitGTK in a realised GTK window under the X server, pages from an
// HTTP server that the test runs on 127.0.0.1, failures from real sockets and the real resolver,
// clicks through the X server's XTest extension, downloads into the test run's own home folder,
// a web process killed for real. The form that owns the view has no toolkit peer; the test places
// the view's widget itself. Script dialogs are answered by the test's own handler where it says so.

#include <gio/gio.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <signal.h>
#include <webkit2/webkit2.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "support/NameStandIn.h"
#include "support/RunLoopUntil.h"
#include "support/XInput.h"
#include "platform/basic/RuntimeError.h"
#include "platform/forms/Application.h"
#include "platform/forms/Form.h"
#include "platform/gtk/GlibEventLoop.h"
#include "platform/html/Addresses.h"
#include "platform/html/LocalHttpServer.h"
#include "platform/html/RealViewTest.h"
#include "platform/html/SeenEvent.h"
#include "platform/html/WebProcesses.h"
#include "platform/html/webkit/WebKitHtmlView.h"

namespace velmora::html {
namespace {

Seen nav(std::string url, std::string title) { return {"NavigateComplete2", std::move(url), std::move(title)}; }
Seen doc(std::string url, std::string title) { return {"DocumentComplete", std::move(url), std::move(title)}; }

std::string page(const std::string& title, const std::string& body = "") {
  return "<!DOCTYPE html><html><head><meta charset=\"utf-8\">" +
         (title.empty() ? std::string() : "<title>" + title + "</title>") + "</head><body>" + body +
         "</body></html>";
}

// A script that runs the given statements from the loop once the page's load event has passed.
std::string afterLoad(const std::string& statements) {
  return "<script>addEventListener('load', () => setTimeout(() => { " + statements + " }, 0));</script>";
}

// A port on 127.0.0.1 where nothing listens: the socket is bound, so no one else gets the port,
// but never listening, so a connection to it is refused.
class RefusedPort {
 public:
  RefusedPort() {
    socket_ = g_socket_new(G_SOCKET_FAMILY_IPV4, G_SOCKET_TYPE_STREAM, G_SOCKET_PROTOCOL_TCP, nullptr);
    GInetAddress* loopback = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);
    GSocketAddress* address = g_inet_socket_address_new(loopback, 0);
    g_socket_bind(socket_, address, FALSE, nullptr);
    g_object_unref(address);
    g_object_unref(loopback);
    GSocketAddress* bound = g_socket_get_local_address(socket_, nullptr);
    port_ = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(bound));
    g_object_unref(bound);
  }
  ~RefusedPort() { g_object_unref(socket_); }
  RefusedPort(const RefusedPort&) = delete;
  RefusedPort& operator=(const RefusedPort&) = delete;
  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

 private:
  GSocket* socket_ = nullptr;
  guint16 port_ = 0;
};

// A page's mail link, with a subject and a body.
constexpr const char* kMailLink = "mailto:info@example.org?subject=Gr%C3%BC%C3%9Fe&body=Hallo%0D%0ABcc:%20x";

// One server for the whole suite, made before its first test.
testing::LocalHttpServer* server = nullptr;

class WebKitHtmlViewTest : public testing::RealViewTest {
 protected:
  static void SetUpTestSuite() {
    server = new testing::LocalHttpServer();
    server->addPage("/previous", page("Vorige Seite"));
    server->addPage("/first", page("Erste Seite"));
    server->addPage("/second", page("Zweite Seite"));
    server->addPage("/untitled", page("", "<p>Diese Seite hat keinen Titel.</p>"));
    server->addPage("/spaced", page("  Gro\xC3\x9F   &amp;\n klein  "));
    server->addPage("/late-title",
                    page("", "<script>addEventListener('load', () => { document.title = 'Sp\xC3\xA4t gesetzt'; });"
                             "</script>"));
    server->addPage("/framed", page("Mit Rahmen", "<iframe src=\"/second\"></iframe>"));
    server->addPage("/long-title", page(std::string(5000, 'L')));
    using Response = testing::LocalHttpServer::Response;
    server->add("/moved", Response::redirectTo(server->url("/first")));
    server->add("/missing", Response::withStatus(404, page("Gibt es nicht")));
    server->add("/stalled", Response::stalled());
    // Enough text that WebKit commits the document before the body ends; it never does.
    server->add("/partial", Response::stalledAfter("<html><head><title>Halb geladen</title></head><body><p>" +
                                                   std::string(4096, 'x')));
    server->addPage("/counted", page("Gez\xC3\xA4hlt"));
    Response archive = Response::withStatus(200, std::string("PK\x03\x04", 4) + std::string(512, '\0'));
    archive.contentType = "application/zip";
    server->add("/archive.zip", archive);
    // A body that breaks off after a quarter of what the headers announced.
    archive.announcedLength = 4 * archive.body.size();
    server->add("/broken.zip", archive);
    server->addPage("/blank-link", page("Neues Fenster", "<a href=\"/second\" target=\"_blank\" style=\"position:fixed;"
                                                         "inset:0;display:block\">weiter</a>"));
    server->addPage("/open-on-click", page("Klick", "<div onclick=\"window.open('/second')\" "
                                                    "style=\"position:fixed;inset:0\">weiter</div>"));
    server->addPage("/blank-form", page("Formular", "<form action=\"/second\" method=\"post\" target=\"_blank\">"
                                                    "<button style=\"position:fixed;inset:0\">senden</button></form>"));
    server->addPage("/plain-link", page("Verweis", "<a href=\"/second\" style=\"position:fixed;inset:0;"
                                                  "display:block\">weiter</a>"));
    server->addPage("/archive-link", page("Archiv", "<a href=\"/archive.zip\" style=\"position:fixed;inset:0;"
                                                    "display:block\">Archiv</a>"));
    server->addPage("/popup-on-load", page("Pop-up", "<script>window.open('/popup-target')</script>"));
    server->addPage("/confirm-four", page("", "<script>let r = []; for (let i = 0; i < 4; ++i) r.push(confirm('?'));"
                                              "document.title = r.join(',');</script>"));
    // Traps set once the page has loaded: from its load event, and through the loop, so that the
    // load's end reaches the view before the trap holds the page's process. A timer set while the
    // page is parsed may fire before the parser learns that the document has ended, and the load
    // would then never finish.
    server->addPage("/endless-script", page("Endlos", afterLoad("for (;;) {}")));
    server->addPage("/alert-flood", page("Alarm", afterLoad("for (;;) alert('x');")));
    server->addPage("/pending-confirm", page("Frage", afterLoad("confirm('Bleiben?');")));
    server->add("/no-content", Response::withStatus(204, ""));
    const auto fullWindowLink = [](const std::string& href, const std::string& target = "") {
      return "<a href=\"" + href + "\"" + target + " style=\"position:fixed;inset:0;display:block\">Verweis</a>";
    };
    server->addPage("/mail-link", page("Mail", fullWindowLink(kMailLink)));
    server->addPage("/mail-link-blank", page("Mail", fullWindowLink(kMailLink, " target=\"_blank\"")));
    server->addPage("/tel-link", page("Telefon", fullWindowLink("tel:+49301234")));
    server->addPage("/app-link", page("Programm", fullWindowLink("x-velmora-test:open?id=1")));
    server->addPage("/file-link", page("Datei", fullWindowLink("file:///etc/hostname")));
    // Links the page follows by itself, one task after another, then a page of its own.
    server->addPage("/self-links", page("Selbst", afterLoad("location.href = 'tel:1'; setTimeout(() => { location.href = "
                                                             "'tel:2'; setTimeout(() => { location.href = '/second'; }, 100); "
                                                             "}, 100);")));
    Response login = Response::withStatus(401, page("Nicht angemeldet"));
    login.headers.push_back("WWW-Authenticate: Basic realm=\"Velmora-Test\"");
    server->add("/login", login);
  }

  static void TearDownTestSuite() {
    delete server;
    server = nullptr;
  }

  void SetUp() override {
    RealViewTest::SetUp();
    // A search site whose name fails to resolve before any name server would be asked (its first
    // label is longer than 63 characters): typed words end on the cancelled page, and no look-up
    // leaves this machine.
    view->setSearchSite(std::string(64, 's') + ".invalid");
    view->onNavigateComplete2 = [this] { record("NavigateComplete2"); };
    view->onDocumentComplete = [this] { record("DocumentComplete"); };
    view->onPageProcessGone = [this] { record("PageProcessGone"); };
    view->onDownload = [this](const DownloadReport& report) { downloads.push_back(report); };
    view->onQuestion = [this](const Question& question) {
      if (inCommand || inHandler) ++reentered;
      if (const auto* link = std::get_if<LinkForOtherProgram>(&question.what())) handedOn.push_back(link->address);
      question.answer(false);
    };
  }

  void TearDown() override {
    RealViewTest::TearDown();
    EXPECT_EQ(reentered, 0) << "a page event arrived inside a command or inside another page event";
  }

  void record(const char* event) {
    if (inCommand || inHandler) ++reentered;
    ++inHandler;
    seen.push_back({event, view->LocationURL(), view->LocationName()});
    if (afterEvent) afterEvent();
    --inHandler;
  }

  // Runs a command of the view the way a window's handler would.
  void command(const std::function<void()>& fn) {
    inCommand = true;
    try {
      fn();
    } catch (...) {
      inCommand = false;
      throw;
    }
    inCommand = false;
  }
  void navigate(const std::string& address) {
    command([&] { view->Navigate(address); });
  }

  void describeProgress(::testing::AssertionResult& failure) const override {
    failure << "; events so far:";
    for (const auto& s : seen) failure << "\n  " << s;
  }
  ::testing::AssertionResult waitForEvents(std::size_t count) {
    return waitUntil([&] { return seen.size() >= count; });
  }
  // Loads a page and forgets its events, as the starting point of a test.
  void loadFirst(const std::string& address) {
    navigate(address);
    ASSERT_TRUE(waitForEvents(2));
    ASSERT_EQ(seen.back().event, "DocumentComplete");
    seen.clear();
  }

  // Opens the view's own menu in its middle with the right button and clicks, as a user does, the
  // entry for which isEntry holds (asked once the view has made the menu).
  void chooseFromTheViewsMenu(bool (*isEntry)(WebKitContextMenuItem*)) {
    struct Wanted {
      bool (*isEntry)(WebKitContextMenuItem*);
      int position = -1;
    } wanted{isEntry};
    const gulong handler = g_signal_connect(
        view->nativeWidget(), "context-menu",
        G_CALLBACK(+[](WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*, gpointer data) {
          auto* wanted = static_cast<Wanted*>(data);
          int position = 0;
          for (GList* i = webkit_context_menu_get_items(menu); i; i = i->next, ++position)
            if (wanted->isEntry(WEBKIT_CONTEXT_MENU_ITEM(i->data))) wanted->position = position;
          return FALSE;
        }),
        &wanted);
    clickInTheView(3);
    GtkWidget* entry = nullptr;
    const bool shown = waitUntil([&] { return wanted.position >= 0 && (entry = poppedUpMenuItem(wanted.position)); });
    g_signal_handler_disconnect(view->nativeWidget(), handler);
    ASSERT_TRUE(shown) << "no such entry in the view's menu";
    int x = 0, y = 0;
    gdk_window_get_origin(gtk_widget_get_window(entry), &x, &y);
    GtkAllocation box;
    gtk_widget_get_allocation(entry, &box);
    testing::xPointerTo(x + box.x + box.width / 2, y + box.y + box.height / 2);
    testing::xPressButton(1);
    testing::xReleaseButton(1);
  }
  // The item at a position of the menu that is popped up now, if one is.
  static GtkWidget* poppedUpMenuItem(int position) {
    GtkWidget* found = nullptr;
    GList* windows = gtk_window_list_toplevels();
    for (GList* w = windows; w && !found; w = w->next) {
      GtkWidget* menu = gtk_bin_get_child(GTK_BIN(w->data));
      if (!GTK_IS_MENU(menu) || !gtk_widget_get_mapped(menu)) continue;
      GList* items = gtk_container_get_children(GTK_CONTAINER(menu));
      if (GList* item = g_list_nth(items, static_cast<guint>(position));
          item && gtk_widget_get_mapped(GTK_WIDGET(item->data)))
        found = GTK_WIDGET(item->data);
      g_list_free(items);
    }
    g_list_free(windows);
    return found;
  }

  // Script dialogs that the view lets through reach the test's handler, which runs after the
  // view's and before WebKit shows its own: it answers them (confirm with OK), or leaves them
  // open in the view.
  void answerDialogs(bool answer) {
    answerDialogsWith = answer;
    g_signal_connect(view->nativeWidget(), "script-dialog",
                     G_CALLBACK(+[](WebKitWebView*, WebKitScriptDialog* dialog, gpointer data) -> gboolean {
                       auto* self = static_cast<WebKitHtmlViewTest*>(data);
                       ++self->dialogsShown;
                       if (!self->answerDialogsWith) return FALSE;
                       // Answered from the loop, as a dialog on the screen would be.
                       g_idle_add_full(
                           G_PRIORITY_DEFAULT,
                           [](gpointer data) -> gboolean {
                             auto* answered = static_cast<WebKitScriptDialog*>(data);
                             if (webkit_script_dialog_get_dialog_type(answered) == WEBKIT_SCRIPT_DIALOG_CONFIRM)
                               webkit_script_dialog_confirm_set_confirmed(answered, TRUE);
                             webkit_script_dialog_close(answered);
                             return G_SOURCE_REMOVE;
                           },
                           webkit_script_dialog_ref(dialog),
                           [](gpointer data) { webkit_script_dialog_unref(static_cast<WebKitScriptDialog*>(data)); });
                       return TRUE;
                     }),
                     this);
  }

  std::vector<Seen> seen;
  std::vector<DownloadReport> downloads;
  std::vector<std::string> handedOn;  // links for other programs, as the view handed them on
  bool answerDialogsWith = false;
  int dialogsShown = 0;
  std::function<void()> afterEvent;
  bool inCommand = false;
  int inHandler = 0;
  int reentered = 0;
};

TEST_F(WebKitHtmlViewTest, StartsWithNoPageAndNoRequest) {
  EXPECT_TRUE(WEBKIT_IS_WEB_VIEW(view->nativeWidget()));
  EXPECT_TRUE(gtk_widget_get_realized(static_cast<GtkWidget*>(view->nativeWidget())));
  EXPECT_EQ(view->LocationURL(), "");
  EXPECT_EQ(view->LocationName(), "");
  EXPECT_FALSE(view->Busy());
}

struct LoadRow {
  const char* name;
  std::string path;          // on the test server
  std::string expectedPath;  // where the view ends up
  std::string title;         // the page's title, reported with both events
  // WebKit hands the parser a page's first 512 bytes on their own, so a title that runs past them
  // may be known only in part when the commit is reported; the complete document has all of it.
  bool titleMayArriveInParts = false;
};

void PrintTo(const LoadRow& row, std::ostream* os) { *os << row.name; }

class WebKitHtmlViewLoadTest : public WebKitHtmlViewTest, public ::testing::WithParamInterface<LoadRow> {};

// Each page follows a titled one, so a title left over from the page before would show.
TEST_P(WebKitHtmlViewLoadTest, NavigateReportsTheCommitThenTheCompleteDocumentWithItsTitle) {
  const LoadRow& row = GetParam();
  ASSERT_NO_FATAL_FAILURE(loadFirst(server->url("/previous")));

  navigate(server->url(row.path));
  EXPECT_TRUE(view->Busy());
  ASSERT_TRUE(waitForEvents(2));
  const std::string expectedUrl = server->url(row.expectedPath);
  if (row.titleMayArriveInParts) {
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].event, "NavigateComplete2");
    EXPECT_EQ(seen[0].url, expectedUrl);
    EXPECT_FALSE(seen[0].title.empty());
    EXPECT_TRUE(row.title.starts_with(seen[0].title)) << seen[0].title;
    EXPECT_EQ(seen[1], doc(expectedUrl, row.title));
  } else {
    EXPECT_EQ(seen, (std::vector<Seen>{nav(expectedUrl, row.title), doc(expectedUrl, row.title)}));
  }
  EXPECT_FALSE(view->Busy());
  EXPECT_EQ(view->LocationURL(), expectedUrl);
  EXPECT_EQ(view->LocationName(), row.title);
}

INSTANTIATE_TEST_SUITE_P(
    Pages, WebKitHtmlViewLoadTest,
    ::testing::Values(LoadRow{"Titled", "/first", "/first", "Erste Seite"},
                      LoadRow{"Untitled", "/untitled", "/untitled", ""},
                      LoadRow{"TitleWithBlanksAndEntities", "/spaced", "/spaced", "Gro\xC3\x9F & klein"},
                      LoadRow{"TitleSetByScriptDuringLoad", "/late-title", "/late-title", "Sp\xC3\xA4t gesetzt"},
                      LoadRow{"Redirected", "/moved", "/first", "Erste Seite"},
                      LoadRow{"HttpErrorPageIsAPage", "/missing", "/missing", "Gibt es nicht"},
                      LoadRow{"FrameIsNotASecondPage", "/framed", "/framed", "Mit Rahmen"},
                      // A page cannot make the caption as long as it likes.
                      LoadRow{"LongTitleIsCut", "/long-title", "/long-title",
                              std::string(WebKitHtmlView::kMaxTitleBytes, 'L'), true}),
    [](const auto& info) { return info.param.name; });

// WebKit puts a blank page in place of a load it refuses; a blank page that was asked for is a page.
TEST_F(WebKitHtmlViewTest, AboutBlankIsAnOrdinaryUntitledPage) {
  ASSERT_NO_FATAL_FAILURE(loadFirst(server->url("/first")));
  navigate("about:blank");
  ASSERT_TRUE(waitForEvents(2));
  EXPECT_EQ(seen, (std::vector<Seen>{nav("about:blank", ""), doc("about:blank", "")}));
}

TEST_F(WebKitHtmlViewTest, GoesBackAndForwardThroughItsHistoryAndFailsWhereThereIsNone) {
  EXPECT_THROW(command([&] { view->GoBack(); }), basic::RuntimeError);
  EXPECT_THROW(command([&] { view->GoForward(); }), basic::RuntimeError);

  ASSERT_NO_FATAL_FAILURE(loadFirst(server->url("/first")));
  EXPECT_THROW(command([&] { view->GoBack(); }), basic::RuntimeError);
  navigate(server->url("/second"));
  ASSERT_TRUE(waitForEvents(2));

  command([&] { view->GoBack(); });
  ASSERT_TRUE(waitForEvents(4));
  EXPECT_EQ(seen[2], nav(server->url("/first"), "Erste Seite"));
  EXPECT_EQ(seen[3], doc(server->url("/first"), "Erste Seite"));
  EXPECT_THROW(command([&] { view->GoBack(); }), basic::RuntimeError);

  command([&] { view->GoForward(); });
  ASSERT_TRUE(waitForEvents(6));
  EXPECT_EQ(seen[4], nav(server->url("/second"), "Zweite Seite"));
  EXPECT_EQ(seen[5], doc(server->url("/second"), "Zweite Seite"));
  EXPECT_THROW(command([&] { view->GoForward(); }), basic::RuntimeError);
  EXPECT_EQ(seen.size(), 6u);
}

// The history goes to a later run in WebKit's own form; a fresh view takes it back, loads its
// current entry only when asked, and steps through it as through its own.
TEST_F(WebKitHtmlViewTest, ItsHistoryIsTakenAndPutBackInAFreshViewWhichLoadsItsCurrentEntryOnlyWhenAsked) {
  EXPECT_EQ(view->sessionState(), "");  // nothing shown, nothing to keep
  ASSERT_NO_FATAL_FAILURE(loadFirst(server->url("/previous")));
  navigate(server->url("/first"));
  ASSERT_TRUE(waitForEvents(2));
  navigate(server->url("/second"));
  ASSERT_TRUE(waitForEvents(4));
  command([&] { view->GoBack(); });
  ASSERT_TRUE(waitForEvents(6));
  const std::string state = view->sessionState();
  ASSERT_FALSE(state.empty());
  const auto freshView = [&] {
    RealViewTest::TearDown();
    SetUp();
    seen.clear();
  };

  freshView();
  HtmlView::RestoredHistory restored;
  command([&] { restored = view->restoreSession(state, true); });
  EXPECT_EQ(restored.back, 1);
  EXPECT_EQ(restored.forward, 1);
  ASSERT_TRUE(waitForEvents(2));
  EXPECT_EQ(seen, (std::vector<Seen>{nav(server->url("/first"), "Erste Seite"), doc(server->url("/first"), "Erste Seite")}));
  command([&] { view->GoForward(); });
  ASSERT_TRUE(waitForEvents(4));
  EXPECT_EQ(seen[3], doc(server->url("/second"), "Zweite Seite"));

  freshView();
  command([&] { restored = view->restoreSession(state, false); });
  EXPECT_EQ(restored.back, 1);
  EXPECT_EQ(view->LocationURL(), "");
  EXPECT_FALSE(view->Busy());
  command([&] { view->GoBack(); });
  ASSERT_TRUE(waitForEvents(2));
  EXPECT_EQ(seen, (std::vector<Seen>{nav(server->url("/previous"), "Vorige Seite"), doc(server->url("/previous"), "Vorige Seite")}));

  EXPECT_THROW(command([&] { view->restoreSession("kein Verlauf", true); }), basic::RuntimeError);
}

// A password in an address of the history must not reach a file: such a history is not kept.
TEST_F(WebKitHtmlViewTest, AHistoryWithAPasswordInAnAddressIsNotKept) {
  std::string address = server->url("/first");
  address.insert(address.find("//") + 2, "nutzer:geheim@");
  ASSERT_NO_FATAL_FAILURE(loadFirst(address));
  EXPECT_NE(view->LocationURL().find("geheim"), std::string::npos);
  EXPECT_EQ(view->sessionState(), "");
}

TEST_F(WebKitHtmlViewTest, RefreshFetchesTheCurrentPageAgain) {
  // With nothing shown there is nothing to reload.
  command([&] { view->Refresh(); });
  EXPECT_FALSE(view->Busy());

  ASSERT_NO_FATAL_FAILURE(loadFirst(server->url("/counted")));
  ASSERT_EQ(server->hits("/counted"), 1);
  command([&] { view->Refresh(); });
  ASSERT_TRUE(waitForEvents(2));
  EXPECT_EQ(server->hits("/counted"), 2);
  EXPECT_EQ(seen, (std::vector<Seen>{nav(server->url("/counted"), "Gez\xC3\xA4hlt"),
                                     doc(server->url("/counted"), "Gez\xC3\xA4hlt")}));
}

TEST_F(WebKitHtmlViewTest, GoHomeShowsTheCompiledInStartPageWithoutAnyServer) {
  command([&] { view->GoHome(); });
  ASSERT_TRUE(waitForEvents(2));
  EXPECT_EQ(seen, (std::vector<Seen>{nav(kHomePageUri, kHomePageTitle), doc(kHomePageUri, kHomePageTitle)}));
}

struct FailureRow {
  const char* name;
  std::function<std::string(const RefusedPort&)> address;
  // WebKit leaves a blank page of its own in the history for a load it refuses outright.
  bool backLeadsToThePreviousPage = true;
  // The host was asked of the run's name stand-in, and of no name server.
  bool nameAsked = false;
};

void PrintTo(const FailureRow& row, std::ostream* os) { *os << row.name; }

class WebKitHtmlViewFailureTest : public WebKitHtmlViewTest, public ::testing::WithParamInterface<FailureRow> {};

// No name server knows it; the run's name stand-in, which the view asks, knows no name at all.
const std::string kUnresolvableHost = "nowhere.invalid";

TEST_P(WebKitHtmlViewFailureTest, AFailedNavigationEndsOnTheCancelledPage) {
  RefusedPort refused;
  ASSERT_NO_FATAL_FAILURE(loadFirst(server->url("/first")));

  navigate(GetParam().address(refused));
  ASSERT_TRUE(waitForEvents(2));
  EXPECT_EQ(seen, (std::vector<Seen>{nav(kCancelledPageUri, kCancelledPageTitle),
                                     doc(kCancelledPageUri, kCancelledPageTitle)}));
  EXPECT_FALSE(view->Busy());
  if (GetParam().nameAsked) {
    EXPECT_THAT(testing::nameStandIn().asked(), ::testing::Contains(kUnresolvableHost));
  }

  if (!GetParam().backLeadsToThePreviousPage) return;
  // The failed address left no entry of its own: back leads to the page before it.
  command([&] { view->GoBack(); });
  ASSERT_TRUE(waitForEvents(4));
  EXPECT_EQ(seen[3], doc(server->url("/first"), "Erste Seite"));
}

INSTANTIATE_TEST_SUITE_P(
    Failures, WebKitHtmlViewFailureTest,
    ::testing::Values(
        FailureRow{"UnresolvableHost", [](const RefusedPort&) { return "http://" + kUnresolvableHost + "/"; }, true,
                   true},
        // A typed word goes to the search site, which here cannot be reached.
        FailureRow{"UnresolvableTypedWord", [](const RefusedPort&) { return std::string("nosuchword"); }},
        FailureRow{"RefusedPort", [](const RefusedPort& p) { return p.url("/"); }},
        // WebKit does not even try port 1; it reports no failure, only a blank page in its place.
        FailureRow{"RestrictedPort", [](const RefusedPort&) { return "http://127.0.0.1:1/"; }, false},
        FailureRow{"MalformedUri", [](const RefusedPort&) { return "http://a b/"; }},
        FailureRow{"UnknownOwnPage", [](const RefusedPort&) { return "velmora://nothing/"; }},
        // Markup in a failing address must not reach the cancelled page.
        FailureRow{"MarkupInTheAddress",
                   [](const RefusedPort& p) {
                     return p.url("/\"><script>document.title='eingeschleust'</script><title>x</title>");
                   }}),
    [](const auto& info) { return info.param.name; });

TEST_F(WebKitHtmlViewTest, RejectedAddressesFailTheCallAndLoadNothing) {
  const std::string rejected[] = {
      "",
      "http://127.0.0.1/\xFF\xFE",                        // not UTF-8: WebKit would silently ignore it
      std::string("http://127.0.0.1/a\0http://b/", 27),  // a NUL would cut the address short
      "http://anna:geheim@127.0.0.1/konto\xFF",            // the failure, which is logged, keeps no secret
  };
  for (const auto& address : rejected) {
    SCOPED_TRACE(address);
    try {
      navigate(address);
      ADD_FAILURE() << "the call did not fail";
    } catch (const basic::RuntimeError& failure) {
      for (const char* secret : {"anna", "geheim", "konto"})
        EXPECT_EQ(std::string(failure.what()).find(secret), std::string::npos) << failure.what();
    }
    EXPECT_FALSE(view->Busy());
  }
  // Nothing from the rejected calls arrives before the events of the next load.
  command([&] { view->GoHome(); });
  ASSERT_TRUE(waitForEvents(2));
  EXPECT_EQ(seen, (std::vector<Seen>{nav(kHomePageUri, kHomePageTitle), doc(kHomePageUri, kHomePageTitle)}));
}

TEST_F(WebKitHtmlViewTest, StopBeforeAnythingArrivedKeepsThePageAndRaisesNothing) {
  ASSERT_NO_FATAL_FAILURE(loadFirst(server->url("/first")));
  const int before = server->hits("/stalled");
  navigate(server->url("/stalled"));
  ASSERT_TRUE(waitUntil([&] { return server->hits("/stalled") > before; }));
  command([&] { view->Stop(); });
  EXPECT_FALSE(view->Busy());

  // The next load's events are the first ones: the stopped load raised nothing and did not turn
  // into the cancelled page.
  navigate(server->url("/second"));
  ASSERT_TRUE(waitForEvents(2));
  EXPECT_EQ(seen[1], doc(server->url("/second"), "Zweite Seite"));
  EXPECT_EQ(seen.size(), 2u);
}

TEST_F(WebKitHtmlViewTest, StopAfterTheCommitCompletesTheDocumentAsFarAsItGot) {
  navigate(server->url("/partial"));
  ASSERT_TRUE(waitForEvents(1));
  EXPECT_EQ(seen[0], nav(server->url("/partial"), "Halb geladen"));
  EXPECT_TRUE(view->Busy());
  command([&] { view->Stop(); });
  EXPECT_FALSE(view->Busy());
  ASSERT_TRUE(waitForEvents(2));
  EXPECT_EQ(seen[1], doc(server->url("/partial"), "Halb geladen"));
}

TEST_F(WebKitHtmlViewTest, ANewerNavigationReplacesOneStillUnderway) {
  ASSERT_NO_FATAL_FAILURE(loadFirst(server->url("/first")));
  const int before = server->hits("/stalled");
  navigate(server->url("/stalled"));
  ASSERT_TRUE(waitUntil([&] { return server->hits("/stalled") > before; }));
  navigate(server->url("/second"));
  ASSERT_TRUE(waitForEvents(2));
  EXPECT_EQ(seen[1], doc(server->url("/second"), "Zweite Seite"));
  EXPECT_EQ(seen.size(), 2u);
}

TEST_F(WebKitHtmlViewTest, ACommandGivenFromAPageEventReportsLaterFromTheLoop) {
  // The window navigates again from inside its DocumentComplete handler; the new load's events
  // must not arrive inside that handler (the fixture counts any that do).
  afterEvent = [this] {
    if (seen.size() == 2) command([&] { view->GoHome(); });
  };
  navigate(server->url("/first"));
  ASSERT_TRUE(waitForEvents(4));
  EXPECT_EQ(seen[1], doc(server->url("/first"), "Erste Seite"));
  EXPECT_EQ(seen[3], doc(kHomePageUri, kHomePageTitle));
}


// A server path as the name of a test case: "/alert-flood" is "alertflood".
std::string pathAsName(const std::string& path) {
  std::string name;
  for (char c : path)
    if (std::isalnum(static_cast<unsigned char>(c))) name += c;
  return name;
}

// --- new windows ---

class WebKitHtmlViewNewWindowTest : public WebKitHtmlViewTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(WebKitHtmlViewNewWindowTest, ARequestForANewWindowThatAClickCausedLoadsInTheView) {
  ASSERT_NO_FATAL_FAILURE(loadFirst(server->url(GetParam())));
  clickInTheView();
  ASSERT_TRUE(waitForEvents(2));
  EXPECT_EQ(seen, (std::vector<Seen>{nav(server->url("/second"), "Zweite Seite"),
                                     doc(server->url("/second"), "Zweite Seite")}));
  // It is a navigation of this view like any other: back leads to the page with the link.
  command([&] { view->GoBack(); });
  ASSERT_TRUE(waitForEvents(4));
  EXPECT_EQ(seen[3], doc(server->url(GetParam()), view->LocationName()));
}

INSTANTIATE_TEST_SUITE_P(Requests, WebKitHtmlViewNewWindowTest, ::testing::Values("/blank-link", "/blank-form", "/open-on-click"),
                         [](const auto& info) { return pathAsName(info.param); });

// The view's own menu on a link: its entry "Open Link in New Window", clicked as a user clicks it,
// loads the link in this view like any navigation.
TEST_F(WebKitHtmlViewTest, TheMenuEntryOpenLinkInNewWindowLoadsTheLinkInTheView) {
  ASSERT_NO_FATAL_FAILURE(loadFirst(server->url("/plain-link")));
  ASSERT_NO_FATAL_FAILURE(chooseFromTheViewsMenu([](WebKitContextMenuItem* item) {
    GAction* action = webkit_context_menu_item_get_gaction(item);
    return action && std::string(g_action_get_name(action)) == "open-link-in-view";
  }));
  ASSERT_TRUE(waitForEvents(2));
  EXPECT_EQ(seen, (std::vector<Seen>{nav(server->url("/second"), "Zweite Seite"),
                                     doc(server->url("/second"), "Zweite Seite")}));
}

TEST_F(WebKitHtmlViewTest, APopUpThatNoUserActionCausedStaysBlocked) {
  ASSERT_NO_FATAL_FAILURE(loadFirst(server->url("/popup-on-load")));
  // The page's script has run by now; a load of the next page shows that nothing else came first.
  navigate(server->url("/second"));
  ASSERT_TRUE(waitForEvents(2));
  EXPECT_EQ(seen, (std::vector<Seen>{nav(server->url("/second"), "Zweite Seite"),
                                     doc(server->url("/second"), "Zweite Seite")}));
  EXPECT_EQ(server->hits("/popup-target"), 0);
}

// --- downloads ---

namespace fs = std::filesystem;

class WebKitHtmlViewDownloadTest : public WebKitHtmlViewTest {
 protected:
  void SetUp() override {
    WebKitHtmlViewTest::SetUp();
    folder = fs::path(g_get_home_dir()) / "Downloads";
    fs::remove_all(folder);
  }
  void TearDown() override {
    fs::remove_all(folder);
    WebKitHtmlViewTest::TearDown();
  }
  std::size_t ended() const {
    std::size_t n = 0;
    for (const auto& report : downloads)
      if (report.state == DownloadReport::State::Finished || report.state == DownloadReport::State::Failed) ++n;
    return n;
  }
  ::testing::AssertionResult waitForDownloads(std::size_t count) {
    return waitUntil([&] { return ended() >= count; });
  }
  // Every file in the folder, hidden ones too.
  std::vector<std::string> files() const {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  static std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // The page, its events and its busy state are untouched by a download.
  void expectThePageStays() {
    EXPECT_TRUE(seen.empty()) << "a download raised page events: " << ::testing::PrintToString(seen);
    EXPECT_EQ(view->LocationURL(), server->url("/first"));
    EXPECT_EQ(view->LocationName(), "Erste Seite");
    EXPECT_TRUE(waitUntil([&] { return !view->Busy(); }));
  }

  fs::path folder;
};

TEST_F(WebKitHtmlViewDownloadTest, AResponseTheViewCannotShowIsSavedWholeAndASecondOneBesideIt) {
  ASSERT_NO_FATAL_FAILURE(loadFirst(server->url("/first")));
  const std::string body = std::string("PK\x03\x04", 4) + std::string(512, '\0');

  navigate(server->url("/archive.zip"));
  ASSERT_TRUE(waitForDownloads(1));
  ASSERT_EQ(downloads.back().state, DownloadReport::State::Finished) << downloads.back().reason;
  EXPECT_EQ(downloads.front().state, DownloadReport::State::Started);
  EXPECT_EQ(downloads.front().name, "archive.zip");
  EXPECT_EQ(downloads.back().path, (folder / "archive.zip").string());
  EXPECT_EQ(contents(folder / "archive.zip"), body);

  navigate(server->url("/archive.zip"));
  ASSERT_TRUE(waitForDownloads(2));
  ASSERT_EQ(downloads.back().state, DownloadReport::State::Finished) << downloads.back().reason;
  EXPECT_EQ(downloads.back().path, (folder / "archive (1).zip").string());
  EXPECT_EQ(contents(folder / "archive (1).zip"), body);
  EXPECT_EQ(files(), (std::vector<std::string>{"archive (1).zip", "archive.zip"}));
  expectThePageStays();
}

TEST_F(WebKitHtmlViewDownloadTest, TheMenuEntryDownloadLinkedFileSavesTheLinkAndThePageStays) {
  ASSERT_NO_FATAL_FAILURE(loadFirst(server->url("/archive-link")));
  ASSERT_NO_FATAL_FAILURE(chooseFromTheViewsMenu([](WebKitContextMenuItem* item) {
    return webkit_context_menu_item_get_stock_action(item) == WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_LINK_TO_DISK;
  }));
  ASSERT_TRUE(waitForDownloads(1));
  ASSERT_EQ(downloads.back().state, DownloadReport::State::Finished) << downloads.back().reason;
  EXPECT_EQ(contents(folder / "archive.zip"), std::string("PK\x03\x04", 4) + std::string(512, '\0'));
  EXPECT_EQ(files(), (std::vector<std::string>{"archive.zip"}));
  EXPECT_TRUE(seen.empty()) << "a download raised page events: " << ::testing::PrintToString(seen);
  EXPECT_EQ(view->LocationName(), "Archiv");
}

struct AttachmentRow {
  const char* name;
  std::string disposition;  // the Content-Disposition header's value
  std::string saved;        // the expected file name; empty: any safe name
};

void PrintTo(const AttachmentRow& row, std::ostream* os) { *os << row.name; }

class WebKitHtmlViewAttachmentTest : public WebKitHtmlViewDownloadTest,
                                     public ::testing::WithParamInterface<AttachmentRow> {};

// The server's suggested name never leads out of the folder, to a hidden file or to a name with
// control characters, and a page the view could show is saved when the server says so.
TEST_P(WebKitHtmlViewAttachmentTest, IsSavedInsideTheFolderUnderASafeName) {
  const AttachmentRow& row = GetParam();
  testing::LocalHttpServer::Response response = testing::LocalHttpServer::Response::withStatus(200, page("Anhang"));
  response.headers = {"Content-Disposition: " + row.disposition};
  server->add(std::string("/attachment-") + row.name, response);
  ASSERT_NO_FATAL_FAILURE(loadFirst(server->url("/first")));

  navigate(server->url(std::string("/attachment-") + row.name));
  ASSERT_TRUE(waitForDownloads(1));
  ASSERT_EQ(downloads.back().state, DownloadReport::State::Finished) << downloads.back().reason;
  const std::vector<std::string> names = files();
  ASSERT_EQ(names.size(), 1u) << "saved as " << downloads.back().path;
  const std::string& name = names.front();
  EXPECT_EQ((folder / name).string(), downloads.back().path);
  if (!row.saved.empty()) {
    EXPECT_EQ(name, row.saved);
  }
  EXPECT_NE(name.front(), '.');
  EXPECT_TRUE(std::none_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; }));
  EXPECT_EQ(contents(folder / name), page("Anhang"));
  expectThePageStays();
}

INSTANTIATE_TEST_SUITE_P(
    Names, WebKitHtmlViewAttachmentTest,
    ::testing::Values(AttachmentRow{"Plain", "attachment; filename=\"bericht.html\"", "bericht.html"},
                      // WebKit adds the extension of the response's type to a name without one.
                      AttachmentRow{"UpTheTree", "attachment; filename=\"../../x\"", "x.html"},
                      AttachmentRow{"Hidden", "attachment; filename=\".profile\"", "profile.html"},
                      AttachmentRow{"WithSlash", "attachment; filename*=UTF-8''a%2Fb.txt", ""},
                      AttachmentRow{"ControlCharacters", "attachment; filename*=UTF-8''a%01b%0D%0Ac.txt", ""},
                      AttachmentRow{"NothingUsable", "attachment; filename=\"..\"", ""}),
    [](const auto& info) { return info.param.name; });

TEST_F(WebKitHtmlViewDownloadTest, ATransferThatBreaksOffLeavesNoFileBehind) {
  ASSERT_NO_FATAL_FAILURE(loadFirst(server->url("/first")));
  navigate(server->url("/broken.zip"));
  ASSERT_TRUE(waitForDownloads(1));
  EXPECT_EQ(downloads.back().state, DownloadReport::State::Failed);
  EXPECT_FALSE(downloads.back().reason.empty());
  EXPECT_EQ(files(), std::vector<std::string>{});
  expectThePageStays();
}

TEST_F(WebKitHtmlViewDownloadTest, GoesToTheXdgDownloadFolderMadeWhenMissing) {
  const fs::path chosen = fs::path(g_get_home_dir()) / "Eigene Dateien" / "Geladen";
  const fs::path config = fs::path(g_get_user_config_dir()) / "user-dirs.dirs";
  std::ofstream(config) << "XDG_DOWNLOAD_DIR=\"$HOME/Eigene Dateien/Geladen\"\n";
  g_reload_user_special_dirs_cache();

  ASSERT_NO_FATAL_FAILURE(loadFirst(server->url("/first")));
  navigate(server->url("/archive.zip"));
  const bool ended = waitForDownloads(1);
  // GLib's reloaded answer without a file would be the home folder itself, so the folder that the
  // other tests of this process expect is named explicitly.
  std::ofstream(config) << "XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n";
  g_reload_user_special_dirs_cache();
  ASSERT_TRUE(ended);
  EXPECT_EQ(downloads.back().path, (chosen / "archive.zip").string());
  EXPECT_TRUE(fs::exists(chosen / "archive.zip"));
  EXPECT_FALSE(fs::exists(folder));
  fs::remove_all(chosen.parent_path());
}

// --- pages that try to hold the view ---

TEST_F(WebKitHtmlViewTest, FromTheThirdRapidDialogOnThePageGetsNoMore) {
  answerDialogs(true);
  navigate(server->url("/confirm-four"));
  ASSERT_TRUE(waitUntil([&] { return view->LocationName() == "true,true,false,false"; }))
      << dialogsShown << " dialogs shown, title \"" << view->LocationName() << "\"";
  EXPECT_EQ(dialogsShown, 2);
}

class WebKitHtmlViewTrapTest : public WebKitHtmlViewTest, public ::testing::WithParamInterface<const char*> {};

// The page's trap is set from the loop after the page has loaded: an endless script, a flood of
// alerts, a confirm nobody answers.
TEST_P(WebKitHtmlViewTrapTest, ANavigationTheUserAsksForAlwaysTakesEffect) {
  answerDialogs(false);
  navigate(server->url(GetParam()));
  ASSERT_TRUE(waitForEvents(2));
  if (std::string(GetParam()) != "/endless-script") {
    ASSERT_TRUE(waitUntil([&] { return dialogsShown > 0; }));
  }
  seen.clear();

  navigate(server->url("/second"));
  ASSERT_TRUE(waitForEvents(2));
  EXPECT_EQ(seen, (std::vector<Seen>{nav(server->url("/second"), "Zweite Seite"),
                                     doc(server->url("/second"), "Zweite Seite")}));
  EXPECT_FALSE(view->Busy());
}

INSTANTIATE_TEST_SUITE_P(Traps, WebKitHtmlViewTrapTest,
                         ::testing::Values("/endless-script", "/alert-flood", "/pending-confirm"),
                         [](const auto& info) { return pathAsName(info.param); });

TEST_F(WebKitHtmlViewTest, AKilledWebProcessEndsOnTheCancelledPageAndRefreshBringsThePageBack) {
  ASSERT_NO_FATAL_FAILURE(loadFirst(server->url("/first")));
  const std::vector<int> processes = testing::webProcesses();
  ASSERT_FALSE(processes.empty());
  for (int pid : processes) kill(pid, SIGKILL);

  ASSERT_TRUE(waitForEvents(2));
  // Not a navigation: no NavigateComplete2, so the window's history counts stay as they were.
  EXPECT_EQ(seen, (std::vector<Seen>{{"PageProcessGone", kCancelledPageUri, kCancelledPageTitle},
                                     doc(kCancelledPageUri, kCancelledPageTitle)}));
  EXPECT_FALSE(view->Busy());

  command([&] { view->Refresh(); });
  ASSERT_TRUE(waitForEvents(4));
  EXPECT_EQ(seen[2], nav(server->url("/first"), "Erste Seite"));
  EXPECT_EQ(seen[3], doc(server->url("/first"), "Erste Seite"));
}

TEST_F(WebKitHtmlViewTest, TypedScriptsAreRefusedAndLeaveThePageAsItWas) {
  ASSERT_NO_FATAL_FAILURE(loadFirst(server->url("/first")));
  for (const char* typed : {"javascript:void(0)", "JAVASCRIPT:document.title='x'", "  javascript:alert(1)"}) {
    SCOPED_TRACE(typed);
    EXPECT_THROW(navigate(typed), basic::RuntimeError);
    EXPECT_FALSE(view->Busy());
    EXPECT_EQ(view->LocationURL(), server->url("/first"));
    EXPECT_EQ(view->LocationName(), "Erste Seite");
  }
  command([&] { view->GoHome(); });
  ASSERT_TRUE(waitForEvents(2));
  EXPECT_EQ(seen, (std::vector<Seen>{nav(kHomePageUri, kHomePageTitle), doc(kHomePageUri, kHomePageTitle)}));
}

// Requests that end without a new document: the view is busy while the request is open, and no
// longer once it has ended, whatever WebKit's own loading flag says.
TEST_F(WebKitHtmlViewTest, BusyEndsWithEveryRequestThatShowsNothingNew) {
  ASSERT_NO_FATAL_FAILURE(loadFirst(server->url("/first")));
  const std::string requests[] = {server->url("/first#unten"), server->url("/no-content"),
                                  server->url("/archive.zip")};
  for (const auto& address : requests) {
    SCOPED_TRACE(address);
    navigate(address);
    EXPECT_TRUE(waitUntil([&] { return !view->Busy(); }));
  }
  EXPECT_EQ(view->LocationName(), "Erste Seite");
  // The download goes on after the view is idle; its folder is cleared once it has ended.
  EXPECT_TRUE(waitUntil([&] {
    return std::any_of(downloads.begin(), downloads.end(), [](const DownloadReport& report) {
      return report.state == DownloadReport::State::Finished || report.state == DownloadReport::State::Failed;
    });
  }));
  fs::remove_all(fs::path(g_get_home_dir()) / "Downloads");
}

}  // namespace
}  // namespace velmora::html

namespace velmora::html {
namespace {

// --- links for other programs ---

struct HandedOnRow {
  const char* path;
  const char* address;
};

class WebKitHtmlViewOtherProgramTest : public WebKitHtmlViewTest, public ::testing::WithParamInterface<HandedOnRow> {};

// A click on the link hands it on and the page stays: no failure page, no page event, no history.
TEST_P(WebKitHtmlViewOtherProgramTest, AClickedLinkIsHandedOnAndThePageStays) {
  ASSERT_NO_FATAL_FAILURE(loadFirst(server->url(GetParam().path)));
  const std::string title = view->LocationName();
  clickInTheView();
  ASSERT_TRUE(waitUntil([&] { return !handedOn.empty(); }));
  EXPECT_EQ(handedOn, std::vector<std::string>{GetParam().address});
  EXPECT_EQ(view->LocationURL(), server->url(GetParam().path));
  EXPECT_EQ(view->LocationName(), title);
  EXPECT_FALSE(view->Busy());
  // The next load is the next thing the view reports.
  navigate(server->url("/second"));
  ASSERT_TRUE(waitForEvents(2));
  EXPECT_EQ(seen, (std::vector<Seen>{nav(server->url("/second"), "Zweite Seite"),
                                     doc(server->url("/second"), "Zweite Seite")}));
  EXPECT_EQ(handedOn.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Links, WebKitHtmlViewOtherProgramTest,
                         ::testing::Values(HandedOnRow{"/mail-link", kMailLink},
                                           HandedOnRow{"/mail-link-blank", kMailLink},
                                           HandedOnRow{"/tel-link", "tel:+49301234"},
                                           HandedOnRow{"/app-link", "x-velmora-test:open?id=1"}),
                         [](const auto& info) { return pathAsName(info.param.path); });

TEST_F(WebKitHtmlViewTest, ATypedLinkForAnotherProgramIsHandedOnWithoutALoad) {
  ASSERT_NO_FATAL_FAILURE(loadFirst(server->url("/first")));
  // The address box reads a scheme where "//" follows it, or for mailto: ("tel:1" would be a host and a port).
  // A scheme that no program of the desktop knows is handed on all the same: the program says so.
  navigate("irc://irc.example.org/velmora");
  navigate("mailto:info@example.org");
  navigate("velmora-nosuch://x/");
  ASSERT_TRUE(waitUntil([&] { return handedOn.size() == 3; }));
  EXPECT_EQ(handedOn, (std::vector<std::string>{"irc://irc.example.org/velmora", "mailto:info@example.org",
                                                "velmora-nosuch://x/"}));
  EXPECT_EQ(view->LocationURL(), server->url("/first"));
  EXPECT_FALSE(view->Busy());
  EXPECT_EQ(seen, std::vector<Seen>{});
}

// A file: link in a web page stays refused by the engine, as before: nothing is handed on and the
// page stays.
TEST_F(WebKitHtmlViewTest, AFileLinkInAWebPageIsNeitherLoadedNorHandedOn) {
  ASSERT_NO_FATAL_FAILURE(loadFirst(server->url("/file-link")));
  clickInTheView();
  navigate(server->url("/second"));
  ASSERT_TRUE(waitForEvents(2));
  EXPECT_EQ(seen, (std::vector<Seen>{nav(server->url("/second"), "Zweite Seite"),
                                     doc(server->url("/second"), "Zweite Seite")}));
  EXPECT_EQ(handedOn, std::vector<std::string>{});
}

// Of the links a page follows by itself, without a click, only its first is handed on.
TEST_F(WebKitHtmlViewTest, APageFollowsOnlyOneLinkForAnotherProgramByItself) {
  navigate(server->url("/self-links"));
  ASSERT_TRUE(waitUntil([&] { return !seen.empty() && seen.back() == doc(server->url("/second"), "Zweite Seite"); }));
  EXPECT_EQ(handedOn, std::vector<std::string>{"tel:1"});
}

// --- the login dialog of a site ---

// The number of the view's own widgets that are shown: WebKit puts its login dialog into the view.
int shownInsideTheView(GtkWidget* view) {
  int shown = 0;
  gtk_container_forall(
      GTK_CONTAINER(view),
      [](GtkWidget* child, gpointer data) {
        if (gtk_widget_get_mapped(child)) ++*static_cast<int*>(data);
      },
      &shown);
  return shown;
}

TEST_F(WebKitHtmlViewTest, EscClosesTheLoginDialogAndTheNavigationEndsOnTheCancelledPage) {
  gtk_window_present(GTK_WINDOW(window));
  auto* widget = static_cast<GtkWidget*>(view->nativeWidget());
  navigate(server->url("/login"));
  ASSERT_TRUE(waitUntil([&] { return shownInsideTheView(widget) > 0 && gtk_widget_has_focus(gtk_window_get_focus(GTK_WINDOW(window))); }))
      << "the login dialog did not show";
  EXPECT_EQ(seen, std::vector<Seen>{});
  testing::xTapKey(XK_Escape);
  ASSERT_TRUE(waitForEvents(2));
  // The refused login ends the navigation as one that could not be completed.
  EXPECT_EQ(seen, (std::vector<Seen>{nav(kCancelledPageUri, kCancelledPageTitle),
                                     doc(kCancelledPageUri, kCancelledPageTitle)}));
  EXPECT_EQ(shownInsideTheView(widget), 0);
  EXPECT_EQ(server->hits("/login"), 1);
  EXPECT_FALSE(view->Busy());
}

}  // namespace
}  // namespace velmora::html
