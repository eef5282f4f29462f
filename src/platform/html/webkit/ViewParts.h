#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/html/HtmlView.h"
#include "platform/html/webkit/CertificateGate.h"
#include "platform/html/webkit/ContentBlocking.h"
#include "platform/html/webkit/DownloadHandOff.h"
#include "platform/html/webkit/DroppedLoadRetry.h"
#include "platform/html/webkit/FormLogins.h"
#include "platform/html/webkit/FullScreen.h"
#include "platform/html/webkit/HttpsFirst.h"
#include "platform/html/webkit/LoadVerdict.h"
#include "platform/html/webkit/LoginEscape.h"
#include "platform/html/webkit/NewWindows.h"
#include "platform/html/webkit/OtherProgramLinks.h"
#include "platform/html/webkit/PageFind.h"
#include "platform/html/webkit/PagePrint.h"
#include "platform/html/webkit/PageResponsiveness.h"
#include "platform/html/webkit/PageWatchdog.h"
#include "platform/html/webkit/PermissionGate.h"
#include "platform/html/webkit/ResendGate.h"
#include "platform/html/webkit/ScriptDialogGate.h"

// Kept opaque here so that code which only holds the parts need not see WebKit's headers.
struct _WebKitWebView;
struct _GCancellable;
struct _WebKitPolicyDecision;
struct _WebKitScriptDialog;

namespace velmora::html {

// The WebKitGTK widget of a view; it stops loading as it goes.
struct EndWidget {
  void operator()(_WebKitWebView* widget) const;
};
using ViewWidget = std::unique_ptr<_WebKitWebView, EndWidget>;
// Makes the widget with every setting the view relies on.
ViewWidget newViewWidget();

// Everything of the WebKitGTK view beside its load and title state machine, assembled in one place.
// Each part watches the widget for what it handles and reports straight to the view's handlers or
// its desk of questions; what concerns the load goes through the view's ViewLoads.
struct ViewParts {
  ViewParts(_WebKitWebView* view, _GCancellable* cancellable, HtmlView& html, ViewLoads& loads,
            LoginKeeper* formLogins);
  ~ViewParts();
  ViewParts(const ViewParts&) = delete;
  ViewParts& operator=(const ViewParts&) = delete;

  // Every policy decision of the widget, handed to the parts in this order: content blocking watches
  // the main frame's navigations and decides nothing; a link for another
  // program is never loaded, so nothing else sees it; then a form's data sent again; then the
  // responses that become downloads. True when a part has decided.
  bool decide(_WebKitPolicyDecision* decision, int type);
  // The verdicts on a load that ended without a document, in this order: a certificate the user is
  // asked about, then a login the user refused.
  void loadStarted(std::uint64_t load);
  LoadVerdict::Verdict verdict(std::uint64_t load, bool cancelled) const;
  // A new document is shown: the page's allowances start afresh.
  void newPage();
  // A navigation is asked for: nothing of the old page may hold it back.
  void newRequest() {
    dialogs.closeShown();
    httpsFirst.forget();
    retry.newRequest();
    responsiveness.pageLeft();
  }
  // The page's process has ended, or has been replaced by a fresh one.
  void processEnded() { responsiveness.processEnded(); }
  // The newest request failed before it showed anything: what to load in place of the cancelled
  // page (a typed host's http:// address, or the same address once more), or empty.
  std::string instead();

  _WebKitWebView* const view;
  // Before the view's own handlers of the widget's signals: it learns of a failure first.
  HttpsFirst httpsFirst;
  DroppedLoadRetry retry;
  ScriptDialogGate dialogs;
  PageWatchdog watchdog;
  PageResponsiveness responsiveness;
  OtherProgramLinks otherPrograms;
  NewWindows newWindows;
  DownloadHandOff downloads;
  PageFind find;
  PagePrint print;
  FullScreen fullScreen;
  CertificateGate certificates;
  PermissionGate permissions;
  ResendGate resends;
  LoginEscape logins;
  ContentBlocking blocking;
  FormLogins formLogins;

 private:
  struct Signals;
  bool scriptDialog(_WebKitScriptDialog* dialog);
  void watchNavigation(_WebKitPolicyDecision* decision, int type);
};

}  // namespace velmora::html
