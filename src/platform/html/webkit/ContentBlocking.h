#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>


struct _WebKitWebView;
struct _WebKitUserContentFilter;
struct _WebKitPolicyDecision;

namespace velmora::html {

class ContentFilters;

// The view's part of content blocking: it gives the view's content manager the program's compiled
// filters, takes them away while a site that the user switched blocking off for is being loaded or
// shown, and counts the page's requests that the filters refused, as the program's part in the
// page's process tells it: WebKit refuses them there, before the view hears of a request at all.
//
// WebKit applies the filters that its content manager holds when a load starts, and an exception
// rule undoes only the rules of its own filter, so a site is let through by removing the filters
// from the view before its document is made, not by a rule of another filter.
class ContentBlocking {
 public:
  explicit ContentBlocking(_WebKitWebView* view);
  ~ContentBlocking();
  ContentBlocking(const ContentBlocking&) = delete;
  ContentBlocking& operator=(const ContentBlocking&) = delete;

  // The main frame is about to load a document from `uri` (ViewParts says when).
  void navigating(const std::string& uri);
  // A new document from `uri` is shown (one from the back-forward cache too): its count starts at 0.
  void newPage(const std::string& uri);

  // Empty where WebKit does not tell: in a run that keeps no site data.
  std::optional<std::size_t> blocked() const;
  bool available() const;
  // For the site shown: whether its requests are filtered, and the user's switch for it, which
  // applies from its next load on.
  bool on() const;
  void setOn(bool on);

  // From the program's filters.
  void filtersReady(const std::vector<_WebKitUserContentFilter*>& filters);
  void choiceChanged();

 private:
  void apply();

  _WebKitWebView* const view_;
  ContentFilters* const filters_;
  std::string host_;     // of the site being loaded or shown
  bool applied_ = false;  // the view's content manager holds the filters
  std::size_t blocked_ = 0;
  unsigned long received_ = 0;  // the view's handler of the page's messages
};

}  // namespace velmora::html
