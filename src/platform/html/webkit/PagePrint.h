#pragma once

#include <functional>
#include <string>

#include "platform/html/HtmlView.h"
#include "platform/html/webkit/GuardedCallback.h"

// Kept opaque here so that code which only holds the printer need not see WebKit's headers.
struct _WebKitWebView;
struct _GtkPrintSettings;

namespace velmora::html {

// Prints the view's page through WebKit's print operation. The desktop's print dialog starts with
// the settings chosen last in this run; printing goes on after the dialog has closed, and a failure
// is told with its reason.
class PagePrint {
 public:
  // A failure goes to the view's raisePrintFailed.
  PagePrint(_WebKitWebView* view, HtmlView& reports);
  ~PagePrint();
  PagePrint(const PagePrint&) = delete;
  PagePrint& operator=(const PagePrint&) = delete;

  // Opens the print dialog over the view's window and returns when it has closed.
  void showDialog();
  // Prints without a dialog, with these settings (a printer, or a file to print to); `finished` is
  // called when the job has ended, after a failure too.
  void printWith(_GtkPrintSettings* settings, std::function<void()> finished = {});

 private:
  struct Job;
  Job* newJob(std::function<void()> finished);

  _WebKitWebView* view_;
  HtmlView& reports_;
  _GtkPrintSettings* settings_ = nullptr;
  Lifetime lifetime_;  // a job ends after the dialog, possibly after the view
};

}  // namespace velmora::html
