#include "platform/html/webkit/ScriptDialogGate.h"

#include <webkit2/webkit2.h>

#include "platform/log/Log.h"

namespace velmora::html {

namespace {

// A page may show two dialogs within this time; the third and every later one until the next
// navigation are answered as cancelled.
constexpr std::int64_t kFloodWindowUs = 5 * G_USEC_PER_SEC;
constexpr std::size_t kDialogsBeforeRefusal = 2;

void answerAsCancelled(WebKitScriptDialog* dialog) {
  switch (webkit_script_dialog_get_dialog_type(dialog)) {
    case WEBKIT_SCRIPT_DIALOG_CONFIRM: webkit_script_dialog_confirm_set_confirmed(dialog, FALSE); break;
    // Leaving the page is what the user asked for: it is never held back.
    case WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM: webkit_script_dialog_confirm_set_confirmed(dialog, TRUE); break;
    default: break;  // an alert has no answer; a prompt left unanswered returns null
  }
}

}  // namespace

ScriptDialogGate::~ScriptDialogGate() { closeShown(); }

ScriptDialogGate::Verdict ScriptDialogGate::admit(WebKitScriptDialog* dialog, bool navigationWaiting) {
  const std::int64_t now = g_get_monotonic_time();
  while (!times_.empty() && now - times_.front() > kFloodWindowUs) times_.pop_front();
  if (!refused_ && times_.size() >= kDialogsBeforeRefusal) {
    refused_ = true;
    log::message("the page opens dialogs faster than they can be read; it gets no more until the next page");
  }
  if (navigationWaiting || refused_) {
    answerAsCancelled(dialog);
    // A page that keeps opening dialogs while the user wants to leave holds the navigation back.
    const bool holds =
        navigationWaiting && webkit_script_dialog_get_dialog_type(dialog) != WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM;
    return holds ? Verdict::HoldsNavigation : Verdict::Refused;
  }
  times_.push_back(now);
  forgetShown();
  shown_ = webkit_script_dialog_ref(dialog);
  return Verdict::Show;
}

void ScriptDialogGate::closeShown() {
  if (!shown_) return;
  // Closing a dialog that the user has answered already changes nothing.
  answerAsCancelled(shown_);
  webkit_script_dialog_close(shown_);
  forgetShown();
}

void ScriptDialogGate::forgetShown() {
  if (shown_) webkit_script_dialog_unref(shown_);
  shown_ = nullptr;
}

void ScriptDialogGate::newPage() {
  times_.clear();
  refused_ = false;
}

}  // namespace velmora::html
