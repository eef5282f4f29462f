// How long the main window takes from the Enter key in its address box to the caption showing the
// new page's title, against a bare WebKitWebView loading the same page until it has finished and
// reported the same title. Both load from one HTTP server on 127.0.0.1 in this process. "Cold" is the first load of a
// newly made view (its web process starts), "warm" a load in a view that has loaded before. The
// kinds of view take turns so that all see the same machine load.
//
// The program's pages run in WebKit's sandbox, which a bare view does not turn on, and a cold load
// launches the sandbox with the page's process. A third view, bare but sandboxed, shows how much of
// the cold figure is that launch and how much is the program's own.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cstdio>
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
#include "platform/registry/MemoryStore.h"
#include "platform/sound/RecordingSoundPlayer.h"
#include "platform/shell/RecordingShell.h"

namespace {

using Clock = std::int64_t;  // microseconds, monotonic

constexpr int kColdRounds = 11;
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

// The main window on the real toolkit and view: the address typed into its box, then Enter.
using VelmoraSubject = velmora::bench::MainWindowOnWebKit;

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

  std::vector<Clock> coldVelmora, coldBare, coldBareSandboxed, warmVelmora, warmBare;
  const std::vector<std::function<void()>> coldSubjects = {
      [&] { coldVelmora.push_back(VelmoraSubject().load(server.url("/a"), "Seite A")); },
      [&] { coldBare.push_back(BareSubject().load(server.url("/a"), "Seite A")); },
      [&] { coldBareSandboxed.push_back(BareSubject(sandboxed).load(server.url("/a"), "Seite A")); },
  };
  for (int round = 0; round < kColdRounds; ++round) {
    // Rotate which kind goes first, so that none always meets a freshly busy machine.
    for (std::size_t i = 0; i < coldSubjects.size(); ++i) coldSubjects[(round + i) % coldSubjects.size()]();
  }

  VelmoraSubject velmora;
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
  g_object_unref(sandboxed);
  return 0;
}
