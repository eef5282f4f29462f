#include "platform/html/webkit/ResendGate.h"

#include <webkit2/webkit2.h>

#include <memory>
#include <utility>

#include "platform/log/Log.h"

namespace velmora::html {

namespace {

// A navigation that sends a form's data that was sent before: WebKit marks a resubmission, and a
// reload or a step through the history that posts is one as well.
bool resendsFormData(WebKitNavigationAction* action) {
  const WebKitNavigationType type = webkit_navigation_action_get_navigation_type(action);
  if (type == WEBKIT_NAVIGATION_TYPE_FORM_RESUBMITTED) return true;
  if (type != WEBKIT_NAVIGATION_TYPE_RELOAD && type != WEBKIT_NAVIGATION_TYPE_BACK_FORWARD) return false;
  const char* method = webkit_uri_request_get_http_method(webkit_navigation_action_get_request(action));
  return method && g_ascii_strcasecmp(method, "POST") == 0;
}

// A navigation held for the user's answer; one that is never let through is ignored.
struct HeldDecision {
  WebKitPolicyDecision* decision;
  explicit HeldDecision(WebKitPolicyDecision* d) : decision(WEBKIT_POLICY_DECISION(g_object_ref(d))) {}
  ~HeldDecision() {
    if (decision) webkit_policy_decision_ignore(decision);
    if (decision) g_object_unref(decision);
  }
  HeldDecision(const HeldDecision&) = delete;
  HeldDecision& operator=(const HeldDecision&) = delete;
  void use() {
    webkit_policy_decision_use(decision);
    g_object_unref(std::exchange(decision, nullptr));
  }
};

}  // namespace

struct ResendGate::Signals {
  static void loadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    static_cast<ResendGate*>(data)->loadChanged(event);
  }
  // The history lets go of entries beyond its length and of those a new page cuts off ahead.
  static void historyChanged(WebKitBackForwardList*, WebKitBackForwardListItem*, gpointer removed, gpointer data) {
    for (GList* item = static_cast<GList*>(removed); item; item = item->next)
      static_cast<ResendGate*>(data)->forget(WEBKIT_BACK_FORWARD_LIST_ITEM(item->data));
  }
};

ResendGate::ResendGate(WebKitWebView* view, HtmlView& questions, ViewLoads& loads)
    : view_(view), questions_(questions), loads_(loads) {
  g_signal_connect(view_, "load-changed", G_CALLBACK(Signals::loadChanged), this);
  g_signal_connect(webkit_web_view_get_back_forward_list(view_), "changed", G_CALLBACK(Signals::historyChanged), this);
}

ResendGate::~ResendGate() {
  g_signal_handlers_disconnect_by_data(webkit_web_view_get_back_forward_list(view_), this);
  g_signal_handlers_disconnect_by_data(view_, this);
  for (WebKitBackForwardListItem* item : posted_) g_object_unref(item);
}

void ResendGate::step(bool back) {
  WebKitBackForwardList* history = webkit_web_view_get_back_forward_list(view_);
  WebKitBackForwardListItem* target =
      back ? webkit_back_forward_list_get_back_item(history) : webkit_back_forward_list_get_forward_item(history);
  auto go = [this, back] { back ? webkit_web_view_go_back(view_) : webkit_web_view_go_forward(view_); };
  if (!target || !posted_.contains(target)) {
    go();
    return;
  }
  ask(webkit_back_forward_list_item_get_uri(target), [this, go = std::move(go)] {
        agreed_ = true;
        go();
      },
      [] { log::message("the form's data is not sent again; the step through the history is not taken"); });
}

void ResendGate::forget(WebKitBackForwardListItem* item) {
  if (posted_.erase(item)) g_object_unref(item);
}

void ResendGate::loadChanged(int event) {
  if (event == WEBKIT_LOAD_STARTED) agreed_ = false;  // a step that loaded from memory sent nothing
  if (event != WEBKIT_LOAD_COMMITTED) return;
  agreed_ = false;
  const char* uri = webkit_web_view_get_uri(view_);
  if (!postedUri_.empty() && uri && postedUri_ == uri) {
    WebKitBackForwardListItem* item =
        webkit_back_forward_list_get_current_item(webkit_web_view_get_back_forward_list(view_));
    if (item && posted_.insert(item).second) g_object_ref(item);
  }
  postedUri_.clear();
}

bool ResendGate::decide(WebKitPolicyDecision* decision) {
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  const char* uri = webkit_uri_request_get_uri(request);
  const char* method = webkit_uri_request_get_http_method(request);
  if (method && g_ascii_strcasecmp(method, "POST") == 0) postedUri_ = uri ? uri : "";
  if (!resendsFormData(action)) return false;
  if (std::exchange(agreed_, false)) return false;  // the user has said yes to this step
  const auto held = std::make_shared<HeldDecision>(decision);
  ask(uri, [held] { held->use(); }, [] { log::message("the form's data is not sent again"); });
  return true;
}

void ResendGate::ask(const char* uri, std::function<void()> go, std::function<void()> refuse) {
  const std::uint64_t mine = ++asked_;
  questions_.ask(FormResend{uri ? uri : ""}, [this, mine, go = std::move(go), refuse = std::move(refuse)](bool yes) {
    if (mine != asked_) return;  // a newer navigation replaced this one, as it would replace its load
    if (yes) return go();
    refuse();
    loads_.navigationDropped();
  });
}

}  // namespace velmora::html
