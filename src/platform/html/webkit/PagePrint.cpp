/*
 * Runs WebKit print operations as heap-held jobs that free themselves when WebKit signals
 * "finished". Each job watches the printer's lifetime, so a failure report or a finished call that
 * comes after the printer has ended is skipped. The settings chosen in the dialog are kept for the
 * next dialog.
 */
#include "platform/html/webkit/PagePrint.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "platform/log/Log.h"

namespace velmora::html {

// One print operation from its start to its end; it holds the operation until WebKit is done.
struct PagePrint::Job {
  WebKitPrintOperation* operation;
  // Ended by the printer's destructor, since a job may outlive the printer.
  Lifetime::Watch owner;
  PagePrint* printer;
  std::function<void()> finished;

  static void failed(WebKitPrintOperation*, GError* error, gpointer data) {
    auto* job = static_cast<Job*>(data);
    const std::string reason = error && error->message ? error->message : "";
    log::message("printing failed: " + reason);
    if (!job->owner.ended()) job->printer->reports_.raisePrintFailed(reason);
  }
  // WebKit signals this last, after a failure too.
  static void done(WebKitPrintOperation*, gpointer data) {
    auto* job = static_cast<Job*>(data);
    if (!job->owner.ended() && job->finished) job->finished();
    // Released after every job: one that failed, one that printed, and one whose owner is gone.
    release(job);
  }
  static void release(Job* job) {
    g_signal_handlers_disconnect_by_data(job->operation, job);
    g_object_unref(job->operation);
    delete job;
  }
};

PagePrint::PagePrint(WebKitWebView* view, HtmlView& reports) : view_(view), reports_(reports) {}

PagePrint::~PagePrint() {
  // Ended first, so a job still running sees its owner gone and touches nothing of it.
  lifetime_.end();
  if (settings_) g_object_unref(settings_);
}

PagePrint::Job* PagePrint::newJob(std::function<void()> finished) {
  auto* job = new Job{webkit_print_operation_new(view_), lifetime_.watch(), this, std::move(finished)};
  g_signal_connect(job->operation, "failed", G_CALLBACK(Job::failed), job);
  g_signal_connect(job->operation, "finished", G_CALLBACK(Job::done), job);
  return job;
}

void PagePrint::showDialog() {
  Job* job = newJob({});
  if (settings_) webkit_print_operation_set_print_settings(job->operation, settings_);
  GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(view_));
  GtkWindow* parent = GTK_IS_WINDOW(toplevel) ? GTK_WINDOW(toplevel) : nullptr;
  const Lifetime::Watch self = lifetime_.watch();
  // Returns once the dialog has closed. The view may have ended meanwhile, hence the watch taken
  // before.
  const WebKitPrintOperationResponse response = webkit_print_operation_run_dialog(job->operation, parent);
  if (response != WEBKIT_PRINT_OPERATION_RESPONSE_PRINT) {
    Job::release(job);  // cancelled: nothing was started
    return;
  }
  // The job goes on printing and frees itself on "finished"; only the chosen settings are left
  // unread.
  if (self.ended()) return;
  if (GtkPrintSettings* chosen = webkit_print_operation_get_print_settings(job->operation)) {
    // The operation owns these settings, so a reference is taken before the last ones are
    // replaced.
    g_object_ref(chosen);
    if (settings_) g_object_unref(settings_);
    settings_ = chosen;
  }
}

void PagePrint::printWith(GtkPrintSettings* settings, std::function<void()> finished) {
  Job* job = newJob(std::move(finished));
  webkit_print_operation_set_print_settings(job->operation, settings);
  webkit_print_operation_print(job->operation);
}

}  // namespace velmora::html
