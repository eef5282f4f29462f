/*
 * Shows one bare WebKit view in a top-level window of its own. load() clears a flag that the
 * load-changed handler sets on the finished event, starts the load, and spins the loop until both
 * that event and the expected title have arrived; when they do not come in time, it ends the
 * process.
 */
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/RunLoopUntil.h"

namespace velmora::bench {

// A plain view in a window of its own, warmed up by one load before the rounds.
class BareView {
 public:
  BareView() : view_(WEBKIT_WEB_VIEW(webkit_web_view_new())), window_(gtk_window_new(GTK_WINDOW_TOPLEVEL)) {
    // The unary plus turns the captureless lambda into a plain function pointer; finished_ reaches
    // it through the user-data pointer, so the object must stay at the same address while loads
    // run.
    g_signal_connect(view_, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent e, gpointer finished) {
                       if (e == WEBKIT_LOAD_FINISHED) *static_cast<bool*>(finished) = true;
                     }),
                     &finished_);
    gtk_window_set_default_size(GTK_WINDOW(window_), 800, 600);
    gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
    gtk_widget_show_all(window_);
  }
  // Destroying the window also destroys the view it contains.
  ~BareView() { gtk_widget_destroy(window_); }
  WebKitWebView* view() const { return view_; }
  void load(const std::string& url, const std::string& title) {
    // Clears the flag first, so that a finish left over from an earlier load cannot end this wait.
    finished_ = false;
    webkit_web_view_load_uri(view_, url.c_str());
    const bool done = testing::runLoopUntil(
        [&] {
          const gchar* current = webkit_web_view_get_title(view_);
          // A null title counts as not yet loaded.
          return finished_ && current && title == current;
        },
        60);
    if (!done) {
      std::fprintf(stderr, "gave up waiting for a page\n");
      std::exit(1);
    }
  }

 private:
  WebKitWebView* view_;
  GtkWidget* window_;
  bool finished_ = false;
};

}  // namespace velmora::bench
