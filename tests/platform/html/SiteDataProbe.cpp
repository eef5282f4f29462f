// A small program for the site data tests: it sets up the web context as the browser does
// ("--private" for an ephemeral one), loads one address in the real view, prints the page's
// title when the document is complete, and ends. Run twice with the same folders, it shows what
// a restart of the browser keeps.

#include <gtk/gtk.h>

#include <cstdio>
#include <memory>
#include <string>

#include "platform/forms/Application.h"
#include "platform/forms/Form.h"
#include "platform/gtk/GlibEventLoop.h"
#include "platform/html/webkit/WebContext.h"
#include "platform/html/webkit/WebKitHtmlView.h"
#include "support/RunLoopUntil.h"

int main(int argc, char** argv) {
  using namespace velmora;
  gtk_init(&argc, &argv);
  if (argc < 2) return 2;
  const bool ephemeral = argc > 2 && std::string(argv[1]) == "--private";
  html::configureWebContext(
      html::WebContextOptions{.ephemeral = ephemeral, .pageExtensionFolder = VELMORA_PAGE_EXTENSION_FOLDER});

  gtk::GlibEventLoop loop;
  forms::Application app(loop, nullptr);
  forms::Form form(app, "Probe");
  auto view = std::make_unique<html::WebKitHtmlView>(form, "WebBrowser1");
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_container_add(GTK_CONTAINER(window), static_cast<GtkWidget*>(view->nativeWidget()));
  gtk_widget_show_all(window);

  bool complete = false;
  view->onDocumentComplete = [&] { complete = true; };
  view->Navigate(argv[argc - 1]);
  if (!testing::runLoopUntil([&] { return complete; })) return 1;
  std::printf("%s\n", view->LocationName().c_str());
  view.reset();
  gtk_widget_destroy(window);
  return 0;
}
