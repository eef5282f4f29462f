// What converting a filter list costs: EasyList and EasyPrivacy as the package
// webext-ublock-origin-firefox installs them, each read from the disk (the reference), converted into
// WebKit's content blocker rules (median of the rounds), and compiled once by WebKit into a
// temporary store, as the program does at its first start after the list changed. Prints the rules
// written, the filters dropped by reason, and whether WebKit accepted every part; exits with 1 when
// it refused one.
//
// WebKit leaves out a hiding rule whose selector it cannot read without refusing the list; with
// --each-hiding-rule, every hiding rule is also compiled alone, where WebKit refuses such a rule,
// and those it refuses are counted and the first shown.
//
//   velmora_bench_contentfilter [--each-hiding-rule] [rounds] [list.txt...]

#include <glib.h>
#include <glib/gstdio.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/Median.h"
#include "platform/contentfilter/CompileWithWebKit.h"
#include "platform/contentfilter/FilterListConverter.h"
#include "platform/contentfilter/JsonCheck.h"

namespace {

using velmora::bench::median;
using namespace velmora::contentfilter;

constexpr const char* packageFolder =
    "/usr/share/mozilla/extensions/{ec8030f7-c20a-464f-9b0e-13a3a9e97384}/uBlock0@raymondhill.net/assets/"
    "thirdparties/easylist/";

double millisecondsSince(gint64 start) { return static_cast<double>(g_get_monotonic_time() - start) / 1000.0; }

std::string readList(const std::string& path, double& milliseconds) {
  const gint64 start = g_get_monotonic_time();
  gchar* contents = nullptr;
  gsize length = 0;
  GError* error = nullptr;
  if (!g_file_get_contents(path.c_str(), &contents, &length, &error)) {
    std::fprintf(stderr, "cannot read %s: %s\n", path.c_str(), error->message);
    std::exit(2);
  }
  std::string text(contents, length);
  g_free(contents);
  milliseconds = millisecondsSince(start);
  return text;
}

void removeTree(const std::string& path) {
  if (GDir* dir = g_dir_open(path.c_str(), 0, nullptr)) {
    while (const gchar* name = g_dir_read_name(dir)) {
      const std::string child = path + "/" + name;
      if (g_file_test(child.c_str(), G_FILE_TEST_IS_DIR)) removeTree(child);
      else g_remove(child.c_str());
    }
    g_dir_close(dir);
  }
  g_rmdir(path.c_str());
}

// Compiles every hiding rule of the list alone and prints those that WebKit refuses.
void compileEachHidingRule(WebKitUserContentFilterStore* store, const ConvertedList& converted) {
  std::size_t tried = 0, refused = 0;
  for (const auto& part : converted.parts) {
    const auto rules = testing::JsonCheck::arrayMembers(part);
    if (!rules) continue;
    for (const auto rule : *rules) {
      if (rule.find("\"css-display-none\"") == std::string_view::npos) continue;
      ++tried;
      const auto result = testing::compileWithWebKit(store, "one-rule", "[" + std::string(rule) + "]");
      if (!result.accepted && ++refused <= 5) std::printf("  refused alone: %.*s\n", static_cast<int>(rule.size()), rule.data());
    }
  }
  std::printf("  hiding rules compiled alone: %zu, refused: %zu\n", tried, refused);
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 5;
  int first = 1;
  const bool eachHidingRule = argc > 1 && std::string(argv[1]) == "--each-hiding-rule";
  if (eachHidingRule) ++first;
  if (argc > first && std::atoi(argv[first]) > 0) rounds = std::atoi(argv[first++]);
  std::vector<std::string> lists(argv + first, argv + argc);
  if (lists.empty()) lists = {std::string(packageFolder) + "easylist.txt", std::string(packageFolder) + "easyprivacy.txt"};

  gchar* folder = g_dir_make_tmp("velmora-bench-contentfilter-XXXXXX", nullptr);
  WebKitUserContentFilterStore* store = webkit_user_content_filter_store_new(folder);
  bool allAccepted = true;
  for (const auto& path : lists) {
    std::vector<double> reads, conversions;
    ConvertedList converted;
    for (int round = 0; round < rounds; ++round) {
      double read = 0;
      const std::string text = readList(path, read);
      reads.push_back(read);
      const gint64 start = g_get_monotonic_time();
      converted = convertFilterList(text);
      conversions.push_back(millisecondsSince(start));
    }
    double compile = 0;
    std::string verdict = "accepted";
    for (std::size_t i = 0; i < converted.parts.size(); ++i) {
      const auto result = testing::compileWithWebKit(store, "bench-" + std::to_string(i), converted.parts[i]);
      compile += result.milliseconds;
      if (!result.accepted) {
        verdict = "REFUSED part " + std::to_string(i) + ": " + result.error;
        allAccepted = false;
      }
    }
    const double read = median(reads), conversion = median(conversions);
    std::printf("%s\n", path.c_str());
    std::printf("  read from the disk:           %9.1f ms\n", read);
    std::printf("  conversion (median of %d):     %9.1f ms   %.1f times the read\n", rounds, conversion,
                conversion / read);
    std::printf("  compile by WebKit (once):     %9.1f ms   conversion is %.1f %% of it\n", compile,
                100.0 * conversion / compile);
    std::printf("  rules written: %zu in %zu parts; WebKit: %s\n", converted.counts.rules, converted.parts.size(),
                verdict.c_str());
    std::printf("  filters dropped: %zu", converted.counts.dropped);
    for (const auto& [reason, count] : converted.counts.droppedBy) std::printf(", %s %zu", reason.c_str(), count);
    std::printf("\n");
    if (eachHidingRule) compileEachHidingRule(store, converted);
  }
  g_object_unref(store);
  removeTree(folder);
  g_free(folder);
  return allAccepted ? 0 : 1;
}
