// What content blocking costs and saves, with EasyList and EasyPrivacy as the package
// webext-ublock-origin-firefox installs them:
//  - the first start: each list's conversion (on the worker) and WebKit's compile into a new store;
//  - a later start: the time until the compiled filters are loaded, against the same program's start
//    of a view without them (the filters load beside the start, not before it);
//  - a page of 20 pictures that no rule matches, loaded in the program's view with the filters and
//    in one without them, in turns (ratio; the goal is at most 1.05), and in a third view whose
//    filters keep the hiding rules that name no site, which the program leaves out (what they cost);
//  - a page of 20 pictures under a path that EasyList blocks: the requests that reach the server and
//    the load time, with and without the filters;
//  - the memory (PSS) of the process tree after that page, in a program with the filters and in one
//    without them (each a child process of its own, run in turns).
//
//   velmora_bench_blocking [rounds [folder of easylist.txt and easyprivacy.txt]]

#include <gtk/gtk.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ProcessTree.h"
#include "common/Median.h"
#include "platform/forms/Application.h"
#include "platform/forms/Form.h"
#include "platform/gtk/GlibEventLoop.h"
#include "platform/html/LocalHttpServer.h"
#include "platform/html/webkit/ContentFilters.h"
#include "platform/html/webkit/WebContext.h"
#include "platform/html/webkit/WebKitHtmlView.h"
#include "support/RunLoopUntil.h"

namespace {

using namespace velmora;
using bench::median;

constexpr int kPictures = 20;

double msSince(gint64 start) { return static_cast<double>(g_get_monotonic_time() - start) / 1000.0; }

std::string picturesPage(const std::string& folder) {
  std::string html = "<!DOCTYPE html><html><head><title>pictures</title></head><body><p>Text</p>";
  for (int i = 1; i <= kPictures; ++i) html += "<img src=\"" + folder + std::to_string(i) + ".png\">";
  return html + "</body></html>";
}

void serve(testing::LocalHttpServer& server) {
  server.addPage("/plain", picturesPage("/img/photo-"));
  server.addPage("/news", picturesPage("/ads/banners/"));
  const auto png = testing::LocalHttpServer::Response::onePixelPng();
  for (int i = 1; i <= kPictures; ++i) {
    server.add("/img/photo-" + std::to_string(i) + ".png", png);
    server.add("/ads/banners/" + std::to_string(i) + ".png", png);
  }
}

int bannerHits(const testing::LocalHttpServer& server) {
  int hits = 0;
  for (int i = 1; i <= kPictures; ++i) hits += server.hits("/ads/banners/" + std::to_string(i) + ".png");
  return hits;
}

// A view of the program's in a window of its own, owned by a form without a toolkit peer.
struct View {
  explicit View(forms::Application& app) : form(app, "Velmora") {
    view = std::make_unique<html::WebKitHtmlView>(form, "WebBrowser1");
    view->onDocumentComplete = [this] { ++documents; };
    window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 800, 600);
    gtk_container_add(GTK_CONTAINER(window), static_cast<GtkWidget*>(view->nativeWidget()));
    gtk_widget_show_all(window);
  }
  ~View() {
    view.reset();
    gtk_widget_destroy(window);
  }
  // Navigate to the finished document, in milliseconds.
  double load(const std::string& url) {
    const int before = documents;
    const gint64 start = g_get_monotonic_time();
    view->Navigate(url);
    if (!testing::runLoopUntil([&] { return documents > before; }, 60)) {
      std::fprintf(stderr, "the page %s did not load; the view is at %s \"%s\"\n", url.c_str(),
                   view->LocationURL().c_str(), view->LocationName().c_str());
      std::exit(2);
    }
    return msSince(start);
  }
  forms::Form form;
  std::unique_ptr<html::WebKitHtmlView> view;
  GtkWidget* window = nullptr;
  int documents = 0;
};

// Makes the program's filters over the store and waits for every list; the time it took.
std::string listFolder = html::kDebianFilterListFolder;

std::unique_ptr<html::ContentFilters> startFilters(const std::string& store, double& ms,
                                                   std::vector<html::FilterListReport>* reports = nullptr,
                                                   bool genericHiding = false) {
  auto lists = html::findFilterLists(listFolder);
  std::size_t done = 0;
  const gint64 start = g_get_monotonic_time();
  auto filters = std::make_unique<html::ContentFilters>(html::ContentFilters::Options{
      .lists = lists,
      .storeFolder = store,
      .choices = nullptr,
      .listDone = [&](const html::FilterListReport& report) {
        ++done;
        if (reports) reports->push_back(report);
      },
      .genericHiding = genericHiding});
  testing::runLoopUntil([&] { return done == lists.size(); }, 600);
  ms = msSince(start);
  return filters;
}

// The child of the memory rounds: one program, with or without the filters of the store, loads the
// blocked page twice and prints the PSS of its process tree in KiB.
int memoryChild(bool filtered, const std::string& store, const std::string& url) {
  gtk::GlibEventLoop loop;
  forms::Application app(loop, nullptr);
  double ms = 0;
  std::unique_ptr<html::ContentFilters> filters;
  if (filtered) filters = startFilters(store, ms);
  View view(app);
  view.load(url);
  view.load(url);
  std::printf("%ld\n", ProcessTree(getpid()).treePss());
  return 0;
}

// The parent's loop keeps running meanwhile: its server answers the child's page.
long runMemoryChild(const char* self, bool filtered, const std::string& store, const std::string& url) {
  GError* error = nullptr;
  GSubprocess* child = g_subprocess_new(G_SUBPROCESS_FLAGS_STDOUT_PIPE, &error, self, "--memory-child",
                                        filtered ? "filtered" : "unfiltered", store.c_str(), url.c_str(),
                                        listFolder.c_str(), nullptr);
  if (!child) {
    std::fprintf(stderr, "cannot start the memory round: %s\n", error->message);
    g_error_free(error);
    return -1;
  }
  struct Answer {
    bool done = false;
    std::string text;
  } answer;
  g_subprocess_communicate_utf8_async(
      child, nullptr, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        auto* a = static_cast<Answer*>(data);
        gchar* out = nullptr;
        if (g_subprocess_communicate_utf8_finish(G_SUBPROCESS(source), result, &out, nullptr, nullptr) && out)
          a->text = out;
        g_free(out);
        a->done = true;
      },
      &answer);
  testing::runLoopUntil([&] { return answer.done; }, 600);
  g_object_unref(child);
  return answer.text.empty() ? -1 : std::atol(answer.text.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  setvbuf(stdout, nullptr, _IOLBF, 0);
  gtk_init(&argc, &argv);
  html::configureWebContext(
      html::WebContextOptions{.ephemeral = true, .pageExtensionFolder = VELMORA_PAGE_EXTENSION_FOLDER});
  if (argc == 6 && std::string(argv[1]) == "--memory-child") {
    listFolder = argv[5];
    return memoryChild(std::string(argv[2]) == "filtered", argv[3], argv[4]);
  }
  const int rounds = argc > 1 ? std::max(3, std::atoi(argv[1])) : 15;
  if (argc > 2) listFolder = argv[2];
  if (html::findFilterLists(listFolder).empty()) {
    std::fprintf(stderr, "no filter lists in %s: install webext-ublock-origin-firefox\n", html::kDebianFilterListFolder);
    return 2;
  }
  char storeTemplate[] = "/tmp/velmora-bench-blocking-XXXXXX";
  const std::string store = std::string(mkdtemp(storeTemplate)) + "/content-filters";

  gtk::GlibEventLoop loop;
  forms::Application app(loop, nullptr);
  testing::LocalHttpServer server;
  serve(server);

  // The view without filters is made while there are none.
  auto unfiltered = std::make_unique<View>(app);
  unfiltered->load(server.url("/plain"));

  const auto printFirstStart = [](const std::vector<html::FilterListReport>& reports, double ms) {
    for (const auto& r : reports)
      std::printf("  %-12s %7zu rules, %6zu left out, %zu part(s): convert %7.0f ms, compile %7.0f ms%s\n",
                  r.name.c_str(), r.rules, r.dropped, r.parts, r.convertMs, r.compileMs,
                  r.outcome == html::FilterListReport::Outcome::Compiled ? "" : "  (NOT COMPILED)");
    std::printf("  all lists ready after %.0f ms (pages load unfiltered until then)\n", ms);
    std::fflush(stdout);
  };
  std::printf("first start: conversion on the worker, then WebKit's compile into the store\n");
  double firstMs = 0;
  std::vector<html::FilterListReport> reports;
  auto filters = startFilters(store, firstMs, &reports);
  printFirstStart(reports, firstMs);
  filters.reset();

  // The same lists with the hiding rules that name no site, in a store of their own. Its view is
  // made while these are the program's filters.
  std::printf("with generic hiding (not the program's): first start\n");
  reports.clear();
  auto genericFilters = startFilters(store + "-generic-hiding", firstMs, &reports, true);
  printFirstStart(reports, firstMs);
  auto generic = std::make_unique<View>(app);
  generic->load(server.url("/plain"));

  std::vector<double> later;
  for (int i = 0; i < 5; ++i) {
    double ms = 0;
    reports.clear();
    filters = startFilters(store, ms, &reports);
    for (const auto& r : reports)
      if (r.outcome != html::FilterListReport::Outcome::Loaded) std::printf("  %s was not loaded from the store\n", r.name.c_str());
    later.push_back(ms);
    if (i < 4) filters.reset();
  }
  std::printf("later start: compiled filters loaded from the store after %.1f ms (median of 5), beside the start\n",
              median(later));

  auto filtered = std::make_unique<View>(app);
  filtered->load(server.url("/plain"));

  std::vector<double> plainWith, plainWithout, plainGeneric, adsWith, adsWithout;
  int hitsWith = 0, hitsWithout = 0;
  for (int r = 0; r < rounds; ++r) {
    // The views take turns, each round beginning with another, so that all see the same machine.
    for (int k = 0; k < 3; ++k) {
      const int which = (r + k) % 3;
      if (which == 2) {
        plainGeneric.push_back(generic->load(server.url("/plain")));
        continue;
      }
      const bool f = which == 0;
      View& v = f ? *filtered : *unfiltered;
      (f ? plainWith : plainWithout).push_back(v.load(server.url("/plain")));
      const int before = bannerHits(server);
      (f ? adsWith : adsWithout).push_back(v.load(server.url("/news")));
      (f ? hitsWith : hitsWithout) += bannerHits(server) - before;
    }
  }
  const double pw = median(plainWith), pwo = median(plainWithout), pg = median(plainGeneric);
  std::printf("page of %d pictures that no rule matches, median of %d: with filters %.1f ms, without %.1f ms, ratio %.3f\n",
              kPictures, rounds, pw, pwo, pw / pwo);
  std::printf("  the same page with the filters and generic hiding: %.1f ms, ratio %.3f; generic hiding costs %.1f ms\n",
              pg, pg / pwo, pg - pw);
  const double aw = median(adsWith), awo = median(adsWithout);
  std::printf("page of %d pictures under /ads/banners/ (EasyList blocks them), median of %d: with filters %.1f ms, "
              "without %.1f ms, ratio %.3f; requests that reached the server per load: %.1f with, %.1f without\n",
              kPictures, rounds, aw, awo, aw / awo, static_cast<double>(hitsWith) / rounds,
              static_cast<double>(hitsWithout) / rounds);

  filtered.reset();
  unfiltered.reset();
  generic.reset();
  filters.reset();
  genericFilters.reset();
  std::vector<double> memWith, memWithout;
  for (int r = 0; r < 3; ++r) {
    memWith.push_back(static_cast<double>(runMemoryChild(argv[0], true, store, server.url("/news"))));
    memWithout.push_back(static_cast<double>(runMemoryChild(argv[0], false, store, server.url("/news"))));
  }
  std::printf("PSS of the process tree after the blocked page, median of 3: with filters %.0f KiB, without %.0f KiB, "
              "ratio %.3f\n",
              median(memWith), median(memWithout), median(memWith) / median(memWithout));
  std::filesystem::remove_all(std::filesystem::path(store).parent_path());
  return 0;
}
