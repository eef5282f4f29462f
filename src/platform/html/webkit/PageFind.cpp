#include "platform/html/webkit/PageFind.h"

#include <webkit2/webkit2.h>

#include <algorithm>

namespace velmora::html {

namespace {
constexpr guint32 kOptions = WEBKIT_FIND_OPTIONS_CASE_INSENSITIVE | WEBKIT_FIND_OPTIONS_WRAP_AROUND;
}

struct PageFind::Signals {
  static void found(WebKitFindController*, guint matches, gpointer data) {
    // WebKit says G_MAXUINT for more matches than it was asked to count.
    static_cast<PageFind*>(data)->answers_.findAnswered(std::min<guint>(matches, kMaxMatches));
  }
  static void notFound(WebKitFindController*, gpointer data) { static_cast<PageFind*>(data)->answers_.findAnswered(0); }
};

PageFind::PageFind(WebKitWebView* view, HtmlView& answers)
    : view_(view), controller_(webkit_web_view_get_find_controller(view)), answers_(answers) {
  g_signal_connect(controller_, "found-text", G_CALLBACK(Signals::found), this);
  g_signal_connect(controller_, "failed-to-find-text", G_CALLBACK(Signals::notFound), this);
}

PageFind::~PageFind() { g_signal_handlers_disconnect_by_data(controller_, this); }

void PageFind::start(const std::string& text) {
  // WebKit searches from the selection on; without one, from the top. The page's process handles
  // the script before the search, both being messages to it in this order.
  webkit_web_view_evaluate_javascript(view_, "getSelection().removeAllRanges()", -1, nullptr, nullptr, nullptr,
                                      nullptr, nullptr);
  webkit_find_controller_search(controller_, text.c_str(), kOptions, kMaxMatches);
}

void PageFind::step(bool forward) {
  if (forward)
    webkit_find_controller_search_next(controller_);
  else
    webkit_find_controller_search_previous(controller_);
}

void PageFind::end() { webkit_find_controller_search_finish(controller_); }

}  // namespace velmora::html
