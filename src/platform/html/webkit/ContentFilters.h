#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/html/webkit/GuardedCallback.h"

// Kept opaque here so that main.cpp need not see WebKit's headers.
struct _WebKitUserContentFilterStore;
struct _WebKitUserContentFilter;

namespace velmora::profile {
class BlockingChoices;
}

namespace velmora::html {

class ContentBlocking;

// A filter list in the Adblock Plus syntax, and the name its compiled filters are kept under.
struct FilterList {
  std::string name;
  std::string path;
};

// Where Debian's package of the most used blocker (webext-ublock-origin-firefox) keeps EasyList and
// EasyPrivacy; Debian's updates keep them current.
inline constexpr const char* kDebianFilterListFolder =
    "/usr/share/mozilla/extensions/{ec8030f7-c20a-464f-9b0e-13a3a9e97384}/uBlock0@raymondhill.net/assets/"
    "thirdparties/easylist";
// EasyList and EasyPrivacy as they lie in the folder; the ones missing are left out.
std::vector<FilterList> findFilterLists(const std::string& folder = kDebianFilterListFolder);

// What became of one list: loaded as compiled before, or converted and compiled now, or neither.
struct FilterListReport {
  enum class Outcome { Loaded, Compiled, Failed };
  std::string name;
  Outcome outcome = Outcome::Failed;
  std::size_t parts = 0;
  std::size_t rules = 0;    // converted: the rules written
  std::size_t dropped = 0;  // converted: the list's rules left out (WebKit cannot express them, generic hiding)
  double convertMs = 0;     // converted: reading, checksum and conversion, on the worker
  double compileMs = 0;     // converted: WebKit's compilation and saving of every part
  std::string failure;
};

// The program's content filters: each list is converted to WebKit's content-blocker rules and
// compiled into a store in the cache folder once, in the background; a later start loads the
// compiled filters without converting. The store keeps, beside each list's filters, the checksum of
// the list they came from and the conversion that made them: a changed list (a Debian update) or a
// changed conversion is compiled anew, and so is a filter the store cannot load (damaged). Views
// take the filters as each list is ready: until then a page loads unfiltered. One exists per
// program; views made while it lives use it.
class ContentFilters {
 public:
  struct Options {
    std::vector<FilterList> lists;
    std::string storeFolder;                       // made when missing
    profile::BlockingChoices* choices = nullptr;   // the sites the user switched blocking off for
    std::function<void(const FilterListReport&)> listDone;  // each list's outcome, on the loop
    // Hiding rules that name no site become one style sheet that WebKit adds to every page, which
    // every load pays for; they are left out unless asked for.
    bool genericHiding = false;
  };
  explicit ContentFilters(Options options);
  ~ContentFilters();
  ContentFilters(const ContentFilters&) = delete;
  ContentFilters& operator=(const ContentFilters&) = delete;

  // The filters of the program, or null.
  static ContentFilters* current();
  // The folder in the cache folder where the compiled filters are kept.
  static std::string storeFolderIn(const std::string& cacheFolder);

  // Whether the program filters at all: there are lists, compiled or on their way.
  bool available() const { return !lists_.empty(); }
  bool blockingOn(const std::string& host) const;
  // Changes the choice for the host and applies it to every view that shows that host.
  void setBlockingOn(const std::string& host, bool on);

  // The compiled filters of every list ready so far.
  std::vector<_WebKitUserContentFilter*> ready() const;

  // For the views' part: each is told when another list is ready, or when a site's choice changed.
  void attach(ContentBlocking& view);
  void detach(ContentBlocking& view);

 private:
  struct List;
  void prepare(List& list, bool mayLoad);
  void load(List& list, std::size_t part);
  void save(List& list, std::size_t part);
  void finish(List& list, FilterListReport::Outcome outcome, std::string failure = {});

  Options options_;
  std::vector<std::unique_ptr<List>> lists_;
  std::size_t next_ = 0;  // the list to prepare after the current one
  _WebKitUserContentFilterStore* store_ = nullptr;
  std::vector<ContentBlocking*> views_;
  Lifetime lifetime_;  // last: ended first, so that no late answer reaches a half-gone object
};

}  // namespace velmora::html
