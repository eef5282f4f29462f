// How long the HTML view takes from Navigate to a DocumentComplete that carries the page's title,
// against a bare WebKitWebView loading the same page until it has finished and reported the same
// title. Both load from one HTTP server on 127.0.0.1 in this process. "Cold" is the first load of a
// newly made view (its web process starts), "warm" a load in a view that has loaded before. The
// two kinds of view take turns so that both see the same machine load.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/forms/Application.h"
#include "platform/forms/Form.h"
#include "platform/gtk/GlibEventLoop.h"
#include "platform/html/LocalHttpServer.h"
#include "platform/html/webkit/WebKitHtmlView.h"

namespace {

using Clock = std::int64_t;  // microseconds, monotonic

constexpr int kColdRounds = 7;
constexpr int kWarmRounds = 40;

void waitUntil(const std::function<bool()>& done) {
  bool expired = false;
  const guint watchdog = g_timeout_add_seconds(
      60, [](gpointer flag) { return *static_cast<bool*>(flag) = true, G_SOURCE_REMOVE; }, &expired);
  while (!done() && !expired) g_main_context_iteration(nullptr, TRUE);
  if (!expired) g_source_remove(watchdog);
  if (!done()) {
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

// The HTML view as the main window uses it.
class VelmoraSubject {
 public:
  VelmoraSubject() : view_(std::make_unique<velmora::html::WebKitHtmlView>(form_, "WebBrowser1")) {
    view_->onDocumentComplete = [this] { ++completed_; };
    window_ = windowAround(static_cast<GtkWidget*>(view_->nativeWidget()));
  }
  ~VelmoraSubject() {
    view_.reset();
    gtk_widget_destroy(window_);
  }
  Clock load(const std::string& url, const std::string& title) {
    const int before = completed_;
    const Clock start = g_get_monotonic_time();
    view_->Navigate(url);
    waitUntil([&] { return completed_ > before; });
    const Clock elapsed = g_get_monotonic_time() - start;
    if (view_->LocationName() != title) {
      std::fprintf(stderr, "wrong title: %s\n", view_->LocationName().c_str());
      std::exit(1);
    }
    return elapsed;
  }

 private:
  velmora::gtk::GlibEventLoop loop_;
  velmora::forms::Application app_{loop_, nullptr};
  velmora::forms::Form form_{app_, "Velmora"};
  std::unique_ptr<velmora::html::WebKitHtmlView> view_;
  GtkWidget* window_ = nullptr;
  int completed_ = 0;
};

// A plain WebKitWebView: done when the load has finished and the title has arrived.
class BareSubject {
 public:
  BareSubject() {
    view_ = WEBKIT_WEB_VIEW(webkit_web_view_new());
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

double medianMs(std::vector<Clock> samples) {
  std::sort(samples.begin(), samples.end());
  const std::size_t n = samples.size();
  const double mid = n % 2 ? double(samples[n / 2]) : (double(samples[n / 2 - 1]) + double(samples[n / 2])) / 2;
  return mid / 1000.0;
}

void report(const char* what, const std::vector<Clock>& velmora, const std::vector<Clock>& bare) {
  const double v = medianMs(velmora), b = medianMs(bare);
  std::printf("%-5s  velmora view %8.2f ms   bare WebKitWebView %8.2f ms   ratio %.2f   (medians of %zu)\n", what, v,
              b, v / b, velmora.size());
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  velmora::testing::LocalHttpServer server;
  const std::string body = "<p>" + std::string(2000, 'x') + "</p>";
  server.addPage("/a", "<!DOCTYPE html><html><head><title>Seite A</title></head><body>" + body + "</body></html>");
  server.addPage("/b", "<!DOCTYPE html><html><head><title>Seite B</title></head><body>" + body + "</body></html>");

  std::vector<Clock> coldVelmora, coldBare, warmVelmora, warmBare;
  for (int round = 0; round < kColdRounds; ++round) {
    // Alternate which kind goes first, so that neither always meets a freshly busy machine.
    auto velmora = [&] { coldVelmora.push_back(VelmoraSubject().load(server.url("/a"), "Seite A")); };
    auto bare = [&] { coldBare.push_back(BareSubject().load(server.url("/a"), "Seite A")); };
    if (round % 2) {
      bare();
      velmora();
    } else {
      velmora();
      bare();
    }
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

  std::printf("Navigate to DocumentComplete with the title, small page from 127.0.0.1\n");
  report("cold", coldVelmora, coldBare);
  report("warm", warmVelmora, warmBare);
  return 0;
}
