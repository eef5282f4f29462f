// Wires the real toolkit, loop and platform services to the windows, then runs the loop.

#include <gtk/gtk.h>
#include <gtkmm/main.h>

#include <memory>

#include "app/DesktopIdentity.h"
#include "app/VelmoraApp.h"
#include "platform/forms/Application.h"
#include "platform/gtk/GlibEventLoop.h"
#include "platform/gtk/GtkToolkit.h"
#include "platform/html/webkit/WebContext.h"
#include "platform/html/webkit/WebKitHtmlView.h"
#include "platform/net/gio/GioTcpSocket.h"
#include "platform/registry/Registry.h"
#include "platform/shell/gio/DesktopShell.h"
#include "platform/sound/gst/GstSoundPlayer.h"

int main() {
  using namespace velmora;
  app::setProgramName();
  // The program reads no command line; GTK gets none either.
  gtk_init(nullptr, nullptr);
  app::setWindowClass();
  Gtk::Main::init_gtkmm_internals();

  gtk::GtkToolkit toolkit;
  gtk::GlibEventLoop loop;
  forms::Application app(loop, &toolkit);

  html::configureWebContext(html::WebContextOptions{});
  const auto registry = registry::Registry::live();
  Services services;
  services.makeHtmlView = [](forms::Form& form, const std::string& name) {
    return std::make_unique<html::WebKitHtmlView>(form, name);
  };
  services.makeSoundPlayer = [] { return std::make_unique<sound::GstSoundPlayer>(); };
  services.makeTcpSocket = [](const std::string& name) { return std::make_unique<net::GioTcpSocket>(name); };
  services.registry = registry.get();
  shell::DesktopShell desktopShell;
  services.shell = &desktopShell;

  app::VelmoraApp windows(app, services);
  windows.start();
  loop.run();
  return 0;
}
