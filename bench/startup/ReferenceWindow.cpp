// The floor for the start-up and memory benchmark: the least a GTK program with a WebKitGTK view
// does before its window is mapped. Built by the benchmark, never shipped.
//
//   velmora_bench_reference_window [--ticking] [address]
//
// With an address, SIGUSR1 loads it, as a user's Enter would; when the page has finished loading
// the window's title becomes "Reference - " and the page's title, so that the benchmark sees it.
// --ticking adds a GLib timer that does nothing every 100 ms, as the browser's two 100 ms timers
// wake it ten times a second; the window is then named "Ticking reference".

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <signal.h>
#include <webkit2/webkit2.h>

#include <string>

namespace {

struct Reference {
  std::string name;
  GtkWidget* window;
  WebKitWebView* view;
  const char* address;
  bool finished = false;
};

// The title may arrive just before or just after the end of the load.
void showTitleOnceLoaded(Reference* reference) {
  const gchar* title = webkit_web_view_get_title(reference->view);
  if (!reference->finished || !title || !*title) return;
  const std::string caption = reference->name + " - " + title;
  gtk_window_set_title(GTK_WINDOW(reference->window), caption.c_str());
}

void onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  auto* reference = static_cast<Reference*>(data);
  if (event == WEBKIT_LOAD_FINISHED) reference->finished = true;
  showTitleOnceLoaded(reference);
}

void onTitleChanged(GObject*, GParamSpec*, gpointer data) { showTitleOnceLoaded(static_cast<Reference*>(data)); }

gboolean onLoadSignal(gpointer data) {
  auto* reference = static_cast<Reference*>(data);
  reference->finished = false;
  webkit_web_view_load_uri(reference->view, reference->address);
  return G_SOURCE_CONTINUE;
}

gboolean doNothing(gpointer) { return G_SOURCE_CONTINUE; }

}  // namespace

int main(int argc, char** argv) {
  gtk_init(nullptr, nullptr);
  const bool ticking = argc > 1 && std::string(argv[1]) == "--ticking";
  const int addressAt = ticking ? 2 : 1;
  Reference reference{ticking ? "Ticking reference" : "Reference", gtk_window_new(GTK_WINDOW_TOPLEVEL), nullptr,
                      argc > addressAt ? argv[addressAt] : nullptr};
  gtk_window_set_title(GTK_WINDOW(reference.window), reference.name.c_str());
  gtk_window_set_default_size(GTK_WINDOW(reference.window), 679, 564);
  reference.view = WEBKIT_WEB_VIEW(webkit_web_view_new());
  gtk_container_add(GTK_CONTAINER(reference.window), GTK_WIDGET(reference.view));
  g_signal_connect(reference.window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  if (reference.address) {
    g_signal_connect(reference.view, "load-changed", G_CALLBACK(onLoadChanged), &reference);
    g_signal_connect(reference.view, "notify::title", G_CALLBACK(onTitleChanged), &reference);
    g_unix_signal_add(SIGUSR1, onLoadSignal, &reference);
  }
  if (ticking) g_timeout_add(100, doNothing, nullptr);
  gtk_widget_show_all(reference.window);
  gtk_main();
  return 0;
}
