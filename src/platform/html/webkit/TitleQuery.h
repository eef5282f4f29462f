#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/html/webkit/GuardedCallback.h"
#include "platform/html/webkit/LoopCall.h"

// Kept opaque here so that code which only holds the query need not see WebKit's headers.
struct _WebKitWebView;
struct _GCancellable;

namespace velmora::html {

// Asks the program's part in the page's process for a finished document's title. WebKit may report
// the title only after the load has finished; the part reads it from the document, and its answer
// arrives after every title notification sent before it, so it carries the final title. A page whose
// script keeps its process busy, or that waits in a dialog, answers no query: after a short grace the
// title WebKit last reported stands in. Each document is answered once, by whichever comes first.
class TitleQuery {
 public:
  // `answered` gets the document's number and its title, or no title when the grace ran out.
  TitleQuery(_WebKitWebView* view, _GCancellable* cancellable,
             std::function<void(std::uint64_t document, const std::string* title)> answered);
  TitleQuery(const TitleQuery&) = delete;
  TitleQuery& operator=(const TitleQuery&) = delete;

  void ask(std::uint64_t document);
  // A title known otherwise (WebKit told it first) answers the document's query at once.
  void answer(std::uint64_t document, const std::string* title);

  // How long a finished page has to answer.
  static constexpr unsigned kGraceMs = 500;

 private:
  struct Signals;

  _WebKitWebView* view_;
  _GCancellable* cancellable_;
  std::function<void(std::uint64_t, const std::string*)> answered_;
  std::uint64_t asked_ = 0;
  std::uint64_t answeredDocument_ = 0;
  Lifetime lifetime_;  // an answer may come after the view has gone
  LoopCall grace_{[this] { answer(asked_, nullptr); }};
};

}  // namespace velmora::html
