/*
 * Refuses navigations to links the view cannot show and passes them to the user through the view's
 * questions. decide runs in the view's policy decision and ignores such a navigation. It then
 * hands the link on when it was clicked, and also for the first link a page follows by itself;
 * newPage lets the next page do so once more.
 */
#include "platform/html/webkit/OtherProgramLinks.h"

#include <webkit2/webkit2.h>

#include "platform/html/LinkSchemes.h"
#include "platform/log/Log.h"

namespace velmora::html {

bool OtherProgramLinks::isForOtherProgram(const std::string& address) {
  return classifyLink(address) != LinkKind::Page;
}

bool OtherProgramLinks::desktopHandles(const std::string& scheme) {
  GAppInfo* program = g_app_info_get_default_for_uri_scheme(scheme.c_str());
  // Only whether a program exists matters, so the reference is dropped at once.
  if (program) g_object_unref(program);
  return program != nullptr;
}

void OtherProgramLinks::handOn(const std::string& address) {
  questions_.ask(LinkForOtherProgram{address}, nullptr);
}

bool OtherProgramLinks::decide(WebKitPolicyDecision* decision, int type) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
    return false;
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const gchar* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  if (!uri || !isForOtherProgram(uri)) return false;  // WebKit decides, as for every page
  webkit_policy_decision_ignore(decision);
  const bool clicked = webkit_navigation_action_is_user_gesture(action);
  // A window that no click asked for stays blocked like any pop-up.
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION && !clicked) return true;
  // Example: a script that opens two mailto: links without a click hands on the first. The second
  // is left alone until newPage.
  if (!clicked) {
    if (unaskedHandedOn_) {
      log::message("the page follows another program's link by itself again; it is left alone");
      return true;
    }
    unaskedHandedOn_ = true;
  }
  handOn(uri);
  return true;
}

}  // namespace velmora::html
