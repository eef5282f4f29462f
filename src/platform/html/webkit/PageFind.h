#pragma once

#include <string>

#include "platform/html/HtmlView.h"

// Kept opaque here so that code which only holds the search need not see WebKit's headers.
struct _WebKitWebView;
struct _WebKitFindController;

namespace velmora::html {

// Find in page on WebKit's find controller: case-insensitive, wrapping at either end. The match
// found is the page's selection. Every start and step is answered with the number of matches.
class PageFind {
 public:
  // Each answer goes to the view's findAnswered.
  PageFind(_WebKitWebView* view, HtmlView& answers);
  ~PageFind();
  PageFind(const PageFind&) = delete;
  PageFind& operator=(const PageFind&) = delete;

  // Searches the text from the top of the page.
  void start(const std::string& text);
  void step(bool forward);
  // Takes the marks off the matches; the last match found stays selected.
  void end();

  // The most matches counted; a page with more says this many.
  static constexpr unsigned kMaxMatches = 100000;

 private:
  struct Signals;
  _WebKitWebView* view_;
  _WebKitFindController* controller_;
  HtmlView& answers_;
};

}  // namespace velmora::html
