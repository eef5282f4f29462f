#include "platform/html/webkit/ContentFilters.h"

#include <glib/gstdio.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <sstream>
#include <utility>

#include "platform/contentfilter/FilterListConverter.h"
#include "platform/html/webkit/ContentBlocking.h"
#include "platform/log/Log.h"
#include "platform/profile/BlockingChoices.h"

namespace velmora::html {

namespace {

ContentFilters* currentFilters = nullptr;

// Runs `work` on a thread of GLib's pool and `done` on the loop afterwards, unless the owner of
// `lifetime` has gone by then. The two share their data through what they capture, never the owner.
void offLoop(const Lifetime& lifetime, std::function<void()> work, std::function<void()> done) {
  using Done = GuardedCallback<>;
  GTask* task = g_task_new(
      nullptr, nullptr, [](GObject*, GAsyncResult*, gpointer data) { (*Done::take(data))(); },
      lifetime.guard(std::move(done)));
  g_task_set_task_data(task, new std::function<void()>(std::move(work)),
                       [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
  g_task_run_in_thread(task, [](GTask* t, gpointer, gpointer data, GCancellable*) {
    (*static_cast<std::function<void()>*>(data))();
    g_task_return_boolean(t, TRUE);
  });
  g_object_unref(task);
}

double msSince(gint64 start) { return static_cast<double>(g_get_monotonic_time() - start) / 1000.0; }

// The file beside a list's compiled filters that names the list's checksum, its number of parts and
// the conversion that made them.
std::string sourceFile(const std::string& folder, const std::string& name) {
  return folder + "/" + name + ".source";
}
// Changes whenever the same list becomes other rules, so that filters compiled by an older
// conversion or with other options are compiled anew.
std::string conversionTag(const contentfilter::ConversionOptions& options) {
  return std::string("conversion-2") + (options.genericHiding ? "-generic-hiding" : "");
}
std::string partIdentifier(const std::string& name, std::size_t part) { return name + "-" + std::to_string(part); }

std::string droppedText(const contentfilter::ConversionCounts& counts) {
  std::string text;
  for (const auto& [why, count] : counts.droppedBy) text += (text.empty() ? "" : ", ") + why + " " + std::to_string(count);
  return text;
}

}  // namespace

std::vector<FilterList> findFilterLists(const std::string& folder) {
  std::vector<FilterList> found;
  for (const char* name : {"easylist", "easyprivacy"}) {
    const std::string path = folder + "/" + name + ".txt";
    if (g_file_test(path.c_str(), G_FILE_TEST_IS_REGULAR)) found.push_back({name, path});
  }
  return found;
}

// One list on its way from the text to the views.
struct ContentFilters::List {
  explicit List(FilterList from) : source(std::move(from)) { report.name = source.name; }
  ~List() {
    for (WebKitUserContentFilter* f : filters) webkit_user_content_filter_unref(f);
  }

  // What the worker found: the list's checksum and, when the compiled filters are of another
  // source, the converted parts; or why the list could not be read.
  struct Prepared {
    std::string checksum;
    std::size_t storedParts = 0;  // the parts the store holds for this checksum; 0: none usable
    std::vector<std::string> parts;
    contentfilter::ConversionCounts counts;
    double ms = 0;
    std::string failure;
  };

  FilterList source;
  std::shared_ptr<Prepared> prepared;
  std::vector<WebKitUserContentFilter*> filters;
  FilterListReport report;
  gint64 compileStart = 0;
  bool ready = false;
};

ContentFilters::ContentFilters(Options options) : options_(std::move(options)) {
  currentFilters = this;
  if (options_.lists.empty()) return;
  if (g_mkdir_with_parents(options_.storeFolder.c_str(), 0700) != 0)
    log::warning("cannot make the folder of the compiled content filters " + options_.storeFolder + ": " +
                 g_strerror(errno));
  store_ = webkit_user_content_filter_store_new(options_.storeFolder.c_str());
  for (const FilterList& l : options_.lists) lists_.push_back(std::make_unique<List>(l));
  // One list after the other: the first is ready sooner, and a first start's compile keeps the
  // second core for the pages.
  prepare(*lists_[next_++], true);
}

ContentFilters::~ContentFilters() {
  lifetime_.end();
  if (currentFilters == this) currentFilters = nullptr;
  lists_.clear();
  if (store_) g_object_unref(store_);
}

ContentFilters* ContentFilters::current() { return currentFilters; }

std::string ContentFilters::storeFolderIn(const std::string& cacheFolder) { return cacheFolder + "/content-filters"; }

bool ContentFilters::blockingOn(const std::string& host) const {
  return !options_.choices || options_.choices->blockingOn(host);
}

void ContentFilters::setBlockingOn(const std::string& host, bool on) {
  if (options_.choices) options_.choices->setBlockingOn(host, on);
  for (ContentBlocking* view : views_) view->choiceChanged();
}

std::vector<WebKitUserContentFilter*> ContentFilters::ready() const {
  std::vector<WebKitUserContentFilter*> all;
  for (const auto& l : lists_)
    if (l->ready) all.insert(all.end(), l->filters.begin(), l->filters.end());
  return all;
}

void ContentFilters::attach(ContentBlocking& view) { views_.push_back(&view); }
void ContentFilters::detach(ContentBlocking& view) { std::erase(views_, &view); }

// Reads the list and its checksum on the worker. When `recorded` (the store's note of the source of
// its filters) names the same text, the filters are to be loaded; otherwise the list is converted
// there at once.
void ContentFilters::prepare(List& list, bool mayLoad) {
  auto prepared = std::make_shared<List::Prepared>();
  const std::string path = list.source.path;
  const std::string recorded = mayLoad ? sourceFile(options_.storeFolder, list.source.name) : std::string();
  const contentfilter::ConversionOptions conversion{.genericHiding = options_.genericHiding};
  offLoop(
      lifetime_,
      [prepared, path, recorded, conversion] {
        const gint64 start = g_get_monotonic_time();
        gchar* text = nullptr;
        gsize length = 0;
        GError* error = nullptr;
        if (!g_file_get_contents(path.c_str(), &text, &length, &error)) {
          prepared->failure = error->message;
          g_error_free(error);
          return;
        }
        gchar* sum = g_compute_checksum_for_data(G_CHECKSUM_SHA256, reinterpret_cast<const guchar*>(text), length);
        prepared->checksum = sum;
        g_free(sum);
        gchar* stored = nullptr;
        if (!recorded.empty() && g_file_get_contents(recorded.c_str(), &stored, nullptr, nullptr)) {
          std::istringstream in(stored);
          std::string checksum, tag;
          std::size_t parts = 0;
          if (in >> checksum >> parts >> tag && checksum == prepared->checksum && tag == conversionTag(conversion))
            prepared->storedParts = parts;
          g_free(stored);
        }
        if (prepared->storedParts == 0) {
          auto converted = contentfilter::convertFilterList(std::string_view(text, length), conversion);
          prepared->parts = std::move(converted.parts);
          prepared->counts = std::move(converted.counts);
        }
        g_free(text);
        prepared->ms = msSince(start);
      },
      [this, &list, prepared] {
        list.prepared = prepared;
        if (!prepared->failure.empty()) return finish(list, FilterListReport::Outcome::Failed, prepared->failure);
        if (prepared->storedParts > 0) return load(list, 0);
        list.report.convertMs = prepared->ms;
        list.compileStart = g_get_monotonic_time();
        save(list, 0);
      });
}

void ContentFilters::load(List& list, std::size_t part) {
  if (part == list.prepared->storedParts) return finish(list, FilterListReport::Outcome::Loaded);
  using Loaded = GuardedCallback<GAsyncResult*>;
  webkit_user_content_filter_store_load(
      store_, partIdentifier(list.source.name, part).c_str(), nullptr,
      [](GObject* store, GAsyncResult* result, gpointer data) {
        GError* error = nullptr;
        WebKitUserContentFilter* filter =
            webkit_user_content_filter_store_load_finish(WEBKIT_USER_CONTENT_FILTER_STORE(store), result, &error);
        // The answer is taken even when the owner has gone, so that nothing leaks.
        auto call = Loaded::take(data);
        if (error) {
          log::message(std::string("a compiled content filter cannot be loaded, it is compiled anew: ") +
                       error->message);
          g_error_free(error);
        }
        (*call)(reinterpret_cast<GAsyncResult*>(filter));
        if (filter) webkit_user_content_filter_unref(filter);
      },
      lifetime_.guard<GAsyncResult*>([this, &list, part](GAsyncResult* loaded) {
        auto* filter = reinterpret_cast<WebKitUserContentFilter*>(loaded);
        if (!filter) {
          // Damaged, missing or of another WebKit: the store's filters of this list are thrown
          // away and the list is converted and compiled again.
          for (WebKitUserContentFilter* f : list.filters) webkit_user_content_filter_unref(f);
          list.filters.clear();
          prepare(list, false);
          return;
        }
        list.filters.push_back(webkit_user_content_filter_ref(filter));
        load(list, part + 1);
      }));
}

// Compiles and saves the parts one after the other; WebKit compiles each on a thread of its own.
void ContentFilters::save(List& list, std::size_t part) {
  const auto& prepared = *list.prepared;
  if (prepared.parts.empty()) return finish(list, FilterListReport::Outcome::Failed, "the list has no rule to use");
  if (part == prepared.parts.size()) {
    list.report.compileMs = msSince(list.compileStart);
    // The checksum is written last: a start that ends half-way through compiles the list again.
    const std::string recorded = sourceFile(options_.storeFolder, list.source.name);
    const std::string line = prepared.checksum + " " + std::to_string(prepared.parts.size()) + " " +
                             conversionTag({.genericHiding = options_.genericHiding}) + "\n";
    offLoop(
        lifetime_,
        [recorded, line] {
          GError* error = nullptr;
          if (!g_file_set_contents(recorded.c_str(), line.data(), static_cast<gssize>(line.size()), &error)) {
            log::warning(std::string("cannot note the source of the compiled content filters: ") + error->message);
            g_error_free(error);
          }
        },
        [] {});
    return finish(list, FilterListReport::Outcome::Compiled);
  }
  const std::string& json = prepared.parts[part];
  GBytes* source = g_bytes_new(json.data(), json.size());
  using Saved = GuardedCallback<GAsyncResult*>;
  webkit_user_content_filter_store_save(
      store_, partIdentifier(list.source.name, part).c_str(), source, nullptr,
      [](GObject* store, GAsyncResult* result, gpointer data) {
        GError* error = nullptr;
        WebKitUserContentFilter* filter =
            webkit_user_content_filter_store_save_finish(WEBKIT_USER_CONTENT_FILTER_STORE(store), result, &error);
        auto call = Saved::take(data);
        if (error) {
          log::warning(std::string("a content filter cannot be compiled: ") + error->message);
          g_error_free(error);
        }
        (*call)(reinterpret_cast<GAsyncResult*>(filter));
        if (filter) webkit_user_content_filter_unref(filter);
      },
      lifetime_.guard<GAsyncResult*>([this, &list, part](GAsyncResult* saved) {
        auto* filter = reinterpret_cast<WebKitUserContentFilter*>(saved);
        if (!filter) return finish(list, FilterListReport::Outcome::Failed, "WebKit did not compile it");
        list.filters.push_back(webkit_user_content_filter_ref(filter));
        save(list, part + 1);
      }));
  g_bytes_unref(source);
}

void ContentFilters::finish(List& list, FilterListReport::Outcome outcome, std::string failure) {
  FilterListReport& report = list.report;
  report.outcome = outcome;
  report.failure = std::move(failure);
  if (list.prepared) {
    report.parts = outcome == FilterListReport::Outcome::Failed ? 0 : list.filters.size();
    report.rules = list.prepared->counts.rules;
    report.dropped = list.prepared->counts.dropped;
  }
  switch (outcome) {
    case FilterListReport::Outcome::Loaded:
      log::info("content filters of " + list.source.name + " loaded as compiled before");
      break;
    case FilterListReport::Outcome::Compiled:
      log::message("content filters of " + list.source.name + " compiled: " + std::to_string(report.rules) +
                   " rules; left out: " + std::to_string(report.dropped) +
                   (report.dropped ? " (" + droppedText(list.prepared->counts) + ")" : ""));
      break;
    case FilterListReport::Outcome::Failed:
      log::warning("the filter list " + list.source.path + " blocks nothing: " + report.failure);
      for (WebKitUserContentFilter* f : list.filters) webkit_user_content_filter_unref(f);
      list.filters.clear();
      break;
  }
  list.prepared.reset();
  list.ready = outcome != FilterListReport::Outcome::Failed;
  if (list.ready)
    for (ContentBlocking* view : views_) view->filtersReady(list.filters);
  if (next_ < lists_.size()) prepare(*lists_[next_++], true);
  if (options_.listDone) options_.listDone(report);
}

}  // namespace velmora::html
