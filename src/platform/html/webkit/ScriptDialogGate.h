#pragma once

#include <cstdint>
#include <deque>

// Kept opaque here so that code which only holds the gate need not see WebKit's headers.
struct _WebKitScriptDialog;

namespace velmora::html {

// Decides which of a page's script dialogs (alert, confirm, prompt, leaving the page) WebKit may
// show in the view. No dialog holds back a navigation the user asked for: one open when the
// navigation is asked for is closed as cancelled, and one opened while it waits is answered so.
// A page that opens dialogs faster than they can be read gets no more of them until the next page.
class ScriptDialogGate {
 public:
  ScriptDialogGate() = default;
  ~ScriptDialogGate();
  ScriptDialogGate(const ScriptDialogGate&) = delete;
  ScriptDialogGate& operator=(const ScriptDialogGate&) = delete;

  enum class Verdict {
    Show,             // WebKit shows it
    Refused,          // answered as cancelled
    HoldsNavigation,  // answered as cancelled; the page keeps a requested navigation waiting
  };
  // A page asks for a dialog; `navigationWaiting` says whether a requested load has yet to start.
  Verdict admit(_WebKitScriptDialog* dialog, bool navigationWaiting);

  // Closes the dialog shown now, as cancelled.
  void closeShown();
  // The page's process has gone, and the dialog it showed with it.
  void forgetShown();
  // A new page may show dialogs again.
  void newPage();

 private:
  _WebKitScriptDialog* shown_ = nullptr;
  std::deque<std::int64_t> times_;  // when the page's latest dialogs were shown
  bool refused_ = false;  // the page flooded dialogs; none more until the next page
};

}  // namespace velmora::html
