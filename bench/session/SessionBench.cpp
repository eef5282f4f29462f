// What keeping the page for the next run costs at each load. The loop takes the view's history in
// WebKit's serialized form and hands it to the session store's worker, once when the page commits
// and once when it has loaded; the worker replaces the file (a temporary file written, flushed to
// the disk, renamed) at most once a second. The history is taken from a bare WebKitWebView whose
// history grows by one page per round, so the figures are given for a short history (its first ten
// pages) and a long one (from the hundredth page on, where WebKit's list is full). The reference is
// the load of a small page from 127.0.0.1 in the same view, in the same rounds. The file lives in a
// temporary folder on the same disk as the user's data folder would (the system's temporary folder).
//
//   velmora_bench_session [rounds]

#include <gtk/gtk.h>
#include <stdlib.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "common/BareView.h"
#include "common/Median.h"
#include "common/Rounds.h"
#include "platform/gtk/GlibEventLoop.h"
#include "platform/html/LocalHttpServer.h"
#include "platform/html/webkit/SessionHistory.h"
#include "platform/profile/SessionStore.h"
#include "support/RunLoopUntil.h"

using velmora::bench::microsecondsOf;

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(120, atoi(argv[1])) : 200;
  gtk_init(&argc, &argv);
  const std::filesystem::path folder = velmora::bench::temporaryFolder();

  velmora::testing::LocalHttpServer server;
  const std::string body = "<p>" + std::string(2000, 'x') + "</p>";
  for (int i = 0; i < rounds; ++i)
    server.addPage("/p" + std::to_string(i), "<!DOCTYPE html><html><head><title>Seite " + std::to_string(i) +
                                                 "</title></head><body>" + body + "</body></html>");
  velmora::bench::BareView view;

  velmora::gtk::GlibEventLoop loop;
  // Every page written, to time the worker's write; the program writes at most one a second.
  velmora::profile::SessionStore store(loop, folder.string(), {}, {.intervalMs = 0});
  std::atomic<gint64> writtenAt = 0;
  store.onWritten = [&](const velmora::profile::KeptPage&) { writtenAt = g_get_monotonic_time(); };

  std::vector<double> loads, takesShort, takesLong, handOvers, writes;
  std::size_t bytesShort = 0, bytesLong = 0;
  for (int round = 0; round < rounds; ++round) {
    const std::string page = "/p" + std::to_string(round);
    loads.push_back(microsecondsOf([&] { view.load(server.url(page), "Seite " + std::to_string(round)); }));
    std::string state;
    const double take = microsecondsOf([&] { state = velmora::html::SessionHistory::take(view.view()); });
    if (round < 10) {
      takesShort.push_back(take);
      bytesShort = state.size();
    } else if (round >= 100) {
      takesLong.push_back(take);
      bytesLong = state.size();
    }
    writtenAt = 0;
    const gint64 handedAt = g_get_monotonic_time();
    handOvers.push_back(microsecondsOf([&] {
      store.keep({.state = std::move(state), .address = server.url(page), .loading = false});
    }));
    if (!velmora::testing::runLoopUntil([&] { return writtenAt != 0; }, 60)) {
      std::fprintf(stderr, "gave up waiting for the write\n");
      return 1;
    }
    writes.push_back(static_cast<double>(writtenAt - handedAt));
  }
  store.close();

  // The program's way, on the full list: a report at each load's commit and at its end, and the
  // history taken once per write, at most once a second.
  std::filesystem::create_directory(folder / "program");
  velmora::profile::SessionStore program(loop, (folder / "program").string(), {});
  // The hand-overs' time holds the takes they make at once; the takes that the write's timer makes
  // while a page loads are the loop's time as well, and counted apart.
  double onTheLoop = 0;
  int taken = 0;
  bool handingOver = false;
  const auto take = [&] {
    velmora::profile::KeptPage page;
    const double took = microsecondsOf([&] { page.state = velmora::html::SessionHistory::take(view.view()); });
    if (!handingOver) onTheLoop += took;
    ++taken;
    return page;
  };
  const auto handOverTimed = [&] {
    handingOver = true;
    onTheLoop += microsecondsOf([&] { program.keep(take); });
    handingOver = false;
  };
  const int programRounds = rounds / 2;
  const gint64 programStart = g_get_monotonic_time();
  for (int round = 0; round < programRounds; ++round) {
    const std::string page = "/p" + std::to_string(round);
    handOverTimed();  // as at the commit
    view.load(server.url(page), "Seite " + std::to_string(round));
    handOverTimed();  // as at the end
  }
  const double programSeconds = static_cast<double>(g_get_monotonic_time() - programStart) / 1e6;
  program.close();

  using velmora::bench::median;
  const double load = median(loads), handOver = median(handOvers), write = median(writes);
  std::printf("A small page's load in a bare WebKitWebView, from 127.0.0.1: %.0f us (median of %d)\n", load, rounds);
  std::printf("Keeping the page, on the loop, against that load:\n");
  for (const auto& [what, takes, bytes] : {std::tuple{"short history (10 pages)", &takesShort, bytesShort},
                                          std::tuple{"long history (full list)", &takesLong, bytesLong}}) {
    const double take = median(*takes), perLoad = 2 * (take + handOver);
    std::printf("  %-25s taking the history %6.1f us (%zu bytes); per load, at its commit and its end, %6.1f us "
                "(ratio %.4f)\n",
                what, take, bytes, perLoad, perLoad / load);
  }
  std::printf("  of which handing one page to the worker: %.1f us\n", handOver);
  const double perProgramLoad = onTheLoop / programRounds;
  std::printf("As the program does it, full list, %d loads in %.1f s: the history taken %d times; on the loop %.1f us "
              "per load (ratio %.4f)\n",
              programRounds, programSeconds, taken, perProgramLoad, perProgramLoad / load);
  std::printf("The worker's write of the file (written, flushed to the disk, renamed), off the loop: %.0f us "
              "(ratio %.3f); at most one a second\n",
              write, write / load);
  std::filesystem::remove_all(folder);
  return 0;
}
