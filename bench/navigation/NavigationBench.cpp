// How long the main window takes from the Enter key in its address box to the caption showing the
// new page's title, against a bare WebKitWebView loading the same page until it has finished and
// reported the same title. Both load from one HTTP server on 127.0.0.1 in this process. "Cold" is the first load of a
// newly made view (its web process starts), "warm" a load in a view that has loaded before. The
// kinds of view take turns so that all see the same machine load.
//
// The program's pages run in WebKit's sandbox, which a bare view does not turn on, and a cold load
// launches the sandbox with the page's process. A third view, bare but sandboxed, shows how much of
// the cold figure is that launch and how much is the program's own.
//
// The window remembers its pages in a full history (10,000 pages), as a long-used profile's would
// be: in the program's way, whose worker checks and opens the file while the first page loads and
// writes each page after the load; and, for comparison, the way of calling the database on the loop
// (the file checked and opened before the window, each page written before its caption is set).
//
//   velmora_bench_navigation [first-load rounds]

#include <gtk/gtk.h>
#include <stdlib.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtkmm/main.h>

#include "common/MainWindowOnWebKit.h"
#include "common/Median.h"
#include "app/VelmoraApp.h"
#include "platform/forms/Application.h"
#include "platform/gtk/GlibEventLoop.h"
#include "platform/gtk/GtkToolkit.h"
#include "platform/html/LocalHttpServer.h"
#include "support/RunLoopUntil.h"
#include "platform/html/webkit/WebContext.h"
#include "platform/html/webkit/WebKitHtmlView.h"
#include "platform/profile/AddressHistory.h"
#include "platform/profile/DatabaseCheck.h"
#include "platform/profile/HistoryService.h"
#include "platform/registry/MemoryStore.h"
#include "platform/sound/RecordingSoundPlayer.h"
#include "platform/shell/RecordingShell.h"

namespace {

using Clock = std::int64_t;  // microseconds, monotonic

constexpr int kColdRounds = 11;  // unless the command line asks for more
constexpr int kWarmRounds = 40;

void waitUntil(const std::function<bool()>& done) {
  if (!velmora::testing::runLoopUntil(done, 60)) {
    std::fprintf(stderr, "gave up waiting for a page\n");
    std::exit(1);
  }
}

GtkWidget* windowAround(GtkWidget* child) {
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 800, 600);
  gtk_container_add(GTK_CONTAINER(window), child);
  gtk_widget_show_all(window);
  return window;
}

namespace fs = std::filesystem;

// Where the subjects' histories live: each start gets a copy of one full history, as a program start
// finds its profile's.
struct HistoryFolders {
  fs::path root;
  fs::path full;
  int made = 0;
  fs::path freshCopy() {
    const fs::path folder = root / std::to_string(++made);
    fs::create_directories(folder);
    fs::copy_file(full, folder / velmora::profile::kHistoryDatabase);
    return folder;
  }
};

enum class History { None, OnTheLoop, Worker };

// The main window on the real toolkit and view: the address typed into its box, then Enter.
class VelmoraSubject {
 public:
  VelmoraSubject(History history, HistoryFolders& folders)
      : window_(history == History::Worker ? velmora::bench::MainWindowOnWebKit::MakeHistory(
                                                 [&folders](velmora::forms::EventLoop& loop) {
                                                   return std::make_unique<velmora::profile::HistoryService>(
                                                       loop, folders.freshCopy().string(), "2026-12-14");
                                                 })
                                           : velmora::bench::MainWindowOnWebKit::MakeHistory()) {
    if (history == History::OnTheLoop) {
      const fs::path folder = folders.freshCopy();
      velmora::profile::moveDamagedDatabasesAside(folder.string(), {velmora::profile::kHistoryDatabase}, "2026-12-14");
      direct_ = velmora::profile::AddressHistory::open((folder / velmora::profile::kHistoryDatabase).string());
      velmora::html::HtmlView& view = *window_.window().WebBrowser1;
      view.onDocumentComplete = [&view, history = direct_.get(), windowsOwn = std::move(view.onDocumentComplete)] {
        history->remember(view.LocationURL(), view.LocationName());
        if (windowsOwn) windowsOwn();
      };
    }
  }
  Clock load(const std::string& url, const std::string& title) { return window_.load(url, title); }

 private:
  std::unique_ptr<velmora::profile::AddressHistory> direct_;
  velmora::bench::MainWindowOnWebKit window_;
};

// A plain WebKitWebView: done when the load has finished and the title has arrived.
class BareSubject {
 public:
  // Without a context the view uses WebKit's default one, which has no sandbox.
  explicit BareSubject(WebKitWebContext* context = nullptr) {
    view_ = WEBKIT_WEB_VIEW(context ? webkit_web_view_new_with_context(context) : webkit_web_view_new());
    g_signal_connect(view_, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent e, gpointer self) {
                       if (e == WEBKIT_LOAD_FINISHED) static_cast<BareSubject*>(self)->finished_ = true;
                     }),
                     this);
    window_ = windowAround(GTK_WIDGET(view_));
  }
  ~BareSubject() { gtk_widget_destroy(window_); }
  Clock load(const std::string& url, const std::string& title) {
    finished_ = false;
    const Clock start = g_get_monotonic_time();
    webkit_web_view_load_uri(view_, url.c_str());
    waitUntil([&] {
      const gchar* current = webkit_web_view_get_title(view_);
      return finished_ && current && title == current;
    });
    return g_get_monotonic_time() - start;
  }

 private:
  WebKitWebView* view_ = nullptr;
  GtkWidget* window_ = nullptr;
  bool finished_ = false;
};

double medianMs(const std::vector<Clock>& samples) {
  return velmora::bench::median(std::vector<double>(samples.begin(), samples.end())) / 1000.0;
}

void report(const char* what, const std::vector<Clock>& velmora, const char* reference,
            const std::vector<Clock>& bare) {
  const double v = medianMs(velmora), b = medianMs(bare);
  std::printf("%-5s  velmora window %8.2f ms   %s WebKitWebView %8.2f ms   ratio %.2f   (medians of %zu)\n", what, v,
              reference, b, v / b, velmora.size());
}

}  // namespace

int main(int argc, char** argv) {
  // A busy machine spreads the first loads widely; more rounds narrow their medians.
  const int coldRounds = argc > 1 ? std::max(1, atoi(argv[1])) : kColdRounds;
  gtk_init(&argc, &argv);
  Gtk::Main::init_gtkmm_internals();
  // The program's views, with the program's part in their page processes.
  velmora::html::configureWebContext(
      velmora::html::WebContextOptions{.ephemeral = true, .pageExtensionFolder = VELMORA_PAGE_EXTENSION_FOLDER});
  velmora::testing::LocalHttpServer server;
  const std::string body = "<p>" + std::string(2000, 'x') + "</p>";
  server.addPage("/a", "<!DOCTYPE html><html><head><title>Seite A</title></head><body>" + body + "</body></html>");
  server.addPage("/b", "<!DOCTYPE html><html><head><title>Seite B</title></head><body>" + body + "</body></html>");

  WebKitWebContext* sandboxed = webkit_web_context_new_ephemeral();
  webkit_web_context_set_sandbox_enabled(sandboxed, TRUE);

  std::string root = (fs::temp_directory_path() / "velmora-bench-XXXXXX").string();
  if (!mkdtemp(root.data())) return 1;
  HistoryFolders folders{.root = root, .full = fs::path(root) / "full.sqlite"};
  {
    auto full = velmora::profile::AddressHistory::open(folders.full.string());
    for (std::size_t i = 0; i < velmora::profile::AddressHistory::kBound; ++i)
      full->remember("https://site" + std::to_string(i) + ".example/articles/page.html", "Artikel " + std::to_string(i),
                     1000 + static_cast<std::int64_t>(i));
  }

  std::vector<Clock> coldVelmora, coldOnTheLoop, coldWithout, coldBare, coldBareSandboxed, warmVelmora, warmBare;
  const std::vector<std::function<void()>> coldSubjects = {
      [&] { coldVelmora.push_back(VelmoraSubject(History::Worker, folders).load(server.url("/a"), "Seite A")); },
      [&] { coldOnTheLoop.push_back(VelmoraSubject(History::OnTheLoop, folders).load(server.url("/a"), "Seite A")); },
      [&] { coldWithout.push_back(VelmoraSubject(History::None, folders).load(server.url("/a"), "Seite A")); },
      [&] { coldBare.push_back(BareSubject().load(server.url("/a"), "Seite A")); },
      [&] { coldBareSandboxed.push_back(BareSubject(sandboxed).load(server.url("/a"), "Seite A")); },
  };
  for (int round = 0; round < coldRounds; ++round) {
    // Rotate which kind goes first, so that none always meets a freshly busy machine.
    for (std::size_t i = 0; i < coldSubjects.size(); ++i) coldSubjects[(round + i) % coldSubjects.size()]();
  }

  VelmoraSubject velmora(History::Worker, folders);
  BareSubject bare;
  velmora.load(server.url("/b"), "Seite B");
  bare.load(server.url("/b"), "Seite B");
  for (int round = 0; round < kWarmRounds; ++round) {
    const std::string path = round % 2 ? "/b" : "/a";
    const std::string title = round % 2 ? "Seite B" : "Seite A";
    warmVelmora.push_back(velmora.load(server.url(path), title));
    warmBare.push_back(bare.load(server.url(path), title));
  }

  std::printf("Enter in the address box to the caption with the title, small page from 127.0.0.1\n");
  report("cold", coldVelmora, "bare", coldBare);
  report("warm", warmVelmora, "bare", warmBare);
  std::printf("Cold again, against a bare view whose pages run in WebKit's sandbox as the program's do\n");
  report("cold", coldVelmora, "sandboxed", coldBareSandboxed);
  std::printf("The same, with the full history called on the loop instead of its worker, and with no history\n");
  report("cold", coldOnTheLoop, "sandboxed", coldBareSandboxed);
  report("cold", coldWithout, "sandboxed", coldBareSandboxed);
  g_object_unref(sandboxed);
  fs::remove_all(root);
  return 0;
}
