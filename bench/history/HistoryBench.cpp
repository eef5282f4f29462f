// What remembering the page costs at each load: one write of the page into the history (an address
// visited before, or a new one), on an empty history, a middling one and a full one (10,000 pages,
// where every new page drops the oldest); and what the address box's search of a full history costs
// per typed character. The reference is the load of a small page from 127.0.0.1 in a bare
// WebKitWebView, until it has finished and reported its title, measured in the same rounds. The
// history lives in a temporary folder on the same disk as the user's would (the system's
// temporary folder), and the write goes to SQLite's log without waiting for the disk, as in the
// program.
//
// Those are the database's own costs, which the loop paid itself while it called the database
// directly. The program hands both to the history's worker: the last lines give what the loop pays
// for that hand-over, per load and per typed character on a full history, and how long the
// search's answer takes to come back to the loop.
//
//   velmora_bench_history [rounds]

#include <gtk/gtk.h>
#include <stdlib.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/BareView.h"
#include "common/Median.h"
#include "common/Rounds.h"
#include "platform/html/LocalHttpServer.h"
#include "platform/gtk/GlibEventLoop.h"
#include "platform/profile/AddressHistory.h"
#include "platform/profile/HistoryService.h"
#include "support/RunLoopUntil.h"

namespace {

using velmora::bench::microsecondsOf;

using velmora::profile::AddressHistory;
using velmora::profile::HistoryService;
using velmora::profile::RememberedPage;

std::string site(int n) { return "https://site" + std::to_string(n) + ".example/articles/page.html?id=" + std::to_string(n * 7); }

// A history of `pages` pages, each visited once, the later ones later.
std::unique_ptr<AddressHistory> historyOf(const std::filesystem::path& folder, int pages, std::string name = {}) {
  if (name.empty()) name = "history-" + std::to_string(pages) + ".sqlite";
  auto history = AddressHistory::open((folder / name).string());
  if (!history) std::exit(1);
  for (int i = 0; i < pages; ++i) history->remember(site(i), "Artikel " + std::to_string(i) + " der Seite", 1000 + i);
  return history;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 200;
  gtk_init(&argc, &argv);
  const std::filesystem::path folder = velmora::bench::temporaryFolder();

  velmora::testing::LocalHttpServer server;
  const std::string body = "<p>" + std::string(2000, 'x') + "</p>";
  server.addPage("/a", "<!DOCTYPE html><html><head><title>Seite A</title></head><body>" + body + "</body></html>");
  server.addPage("/b", "<!DOCTYPE html><html><head><title>Seite B</title></head><body>" + body + "</body></html>");
  velmora::bench::BareView view;
  view.load(server.url("/b"), "Seite B");

  struct Subject {
    const char* what;
    std::unique_ptr<AddressHistory> history;
    std::vector<double> visitedBefore, newPage;
  };
  Subject subjects[] = {{"empty history", historyOf(folder, 0), {}, {}},
                        {"1,000 pages", historyOf(folder, 1000), {}, {}},
                        {"10,000 pages (full)", historyOf(folder, static_cast<int>(AddressHistory::kBound)), {}, {}}};
  std::vector<double> loads, searches;
  const char* const typed[] = {"s", "si", "sit", "site", "site1", "artikel 12"};
  std::int64_t when = 10'000'000;

  // The program's way: a full history in a folder of its own, behind its worker.
  const std::filesystem::path serviceFolder = folder / "service";
  std::filesystem::create_directory(serviceFolder);
  historyOf(serviceFolder, static_cast<int>(AddressHistory::kBound), velmora::profile::kHistoryDatabase);
  velmora::gtk::GlibEventLoop loop;
  HistoryService service(loop, serviceFolder.string(), "2026-12-14");
  std::vector<double> handedVisits, handedSearches, answers;

  for (int round = 0; round < rounds; ++round) {
    const bool a = round % 2 == 0;
    loads.push_back(microsecondsOf([&] { view.load(server.url(a ? "/a" : "/b"), a ? "Seite A" : "Seite B"); }));
    for (Subject& s : subjects) {
      const std::string again = site(round % 50), fresh = "https://new.example/" + std::to_string(round);
      s.visitedBefore.push_back(microsecondsOf([&] { s.history->remember(again, "Artikel", ++when); }));
      s.newPage.push_back(microsecondsOf([&] { s.history->remember(fresh, "Neu", ++when); }));
    }
    const char* text = typed[round % std::size(typed)];
    searches.push_back(microsecondsOf([&] { subjects[2].history->bestMatches(text, 8); }));

    const std::string fresh = "https://new.example/service/" + std::to_string(round);
    handedVisits.push_back(microsecondsOf([&] { service.remember(fresh, "Neu"); }));
    bool answered = false;
    gint64 answeredAt = 0;
    const gint64 asked = g_get_monotonic_time();
    handedSearches.push_back(microsecondsOf([&] {
      service.search(text, 8, [&](std::vector<RememberedPage>) {
        answered = true;
        answeredAt = g_get_monotonic_time();
      });
    }));
    if (!velmora::testing::runLoopUntil([&] { return answered; }, 60)) {
      std::fprintf(stderr, "gave up waiting for the history's answer\n");
      return 1;
    }
    answers.push_back(static_cast<double>(answeredAt - asked));
  }
  service.close();

  using velmora::bench::median;
  const double load = median(loads);
  std::printf("A small page's load in a bare WebKitWebView, from 127.0.0.1: %.0f us (median of %d)\n", load, rounds);
  std::printf("Remembering the page at its load, against that load:\n");
  for (Subject& s : subjects) {
    const double before = median(s.visitedBefore), fresh = median(s.newPage);
    std::printf("  %-20s  visited before %6.1f us (ratio %.4f)   new page %6.1f us (ratio %.4f)\n", s.what, before,
                before / load, fresh, fresh / load);
  }
  const double search = median(searches);
  std::printf("The address box's search of the full history, per typed character: %.0f us (ratio %.3f)\n", search,
              search / load);
  const double visit = median(handedVisits), asking = median(handedSearches), answer = median(answers);
  std::printf("On the loop with the history's worker (full history): per load %.1f us (ratio %.5f), per typed character "
              "%.1f us (ratio %.5f)\n",
              visit, visit / load, asking, asking / load);
  std::printf("  the search's answer back on the loop after %.0f us (ratio %.3f); the loop is free meanwhile\n", answer,
              answer / load);
  std::filesystem::remove_all(folder);
  return 0;
}
