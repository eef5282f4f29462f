#include "platform/html/webkit/ResendGate.h"

#include <webkit2/webkit2.h>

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

}  // namespace

struct ResendGate::Signals {
  static gboolean decidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                               gpointer data) {
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
    return static_cast<ResendGate*>(data)->decide(decision);
  }

  static void loadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    static_cast<ResendGate*>(data)->loadChanged(event);
  }
};

ResendGate::ResendGate(WebKitWebView* view, std::function<bool(const std::string&)> ask, std::function<void()> dropped)
    : view_(view), ask_(std::move(ask)), dropped_(std::move(dropped)) {
  g_signal_connect(view_, "decide-policy", G_CALLBACK(Signals::decidePolicy), this);
  g_signal_connect(view_, "load-changed", G_CALLBACK(Signals::loadChanged), this);
}

ResendGate::~ResendGate() {
  lifetime_.end();
  g_signal_handlers_disconnect_by_data(view_, this);
  forgetWaiting();
  for (WebKitBackForwardListItem* item : posted_) g_object_unref(item);
}

void ResendGate::step(WebKitBackForwardListItem* target, std::function<void()> go) {
  if (!target || !posted_.contains(target)) {
    go();
    return;
  }
  waitingStep_ = std::move(go);
  const char* uri = webkit_back_forward_list_item_get_uri(target);
  waitingUri_ = uri ? uri : "";
  question_.whenIdle(G_PRIORITY_DEFAULT);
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
  // One navigation waits at a time: a newer one replaces it, as it would replace its load.
  forgetWaiting();
  waiting_ = WEBKIT_POLICY_DECISION(g_object_ref(decision));
  waitingUri_ = uri ? uri : "";
  question_.whenIdle(G_PRIORITY_DEFAULT);
  return true;
}

void ResendGate::askNow() {
  if (asking_ || (!waiting_ && !waitingStep_)) return;
  asking_ = true;
  const Lifetime::Watch gate = lifetime_.watch();
  const bool resend = ask_(waitingUri_);
  if (gate.ended()) return;  // the view went away while the user was asked
  asking_ = false;
  if (std::function<void()> go = std::exchange(waitingStep_, nullptr)) {
    if (!resend) {
      log::message("the form's data is not sent again; the step through the history is not taken");
      dropped_();
      return;
    }
    agreed_ = true;
    go();
    return;
  }
  WebKitPolicyDecision* decision = std::exchange(waiting_, nullptr);
  if (!decision) return;  // something newer was asked for meanwhile
  if (resend) {
    webkit_policy_decision_use(decision);
    g_object_unref(decision);
    return;
  }
  log::message("the form's data is not sent again");
  webkit_policy_decision_ignore(decision);
  g_object_unref(decision);
  dropped_();
}

void ResendGate::forgetWaiting() {
  if (waiting_) {
    webkit_policy_decision_ignore(waiting_);
    g_object_unref(std::exchange(waiting_, nullptr));
  }
}

}  // namespace velmora::html
