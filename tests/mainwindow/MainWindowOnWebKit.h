#pragma once

// The program's windows on the real GTK peers with the real WebKitGTK view, and a server on
// 127.0.0.1 for the pages. Faked: the sound player (recording), the registry's contents (in memory,
// empty) and, unless the test gives the real one, the desktop shell (recording). A test adds its pages, then shows the main window.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "app/VelmoraApp.h"
#include "platform/gtk/GlibEventLoop.h"
#include "platform/gtk/GtkToolkit.h"
#include "platform/html/LocalHttpServer.h"
#include "platform/html/webkit/WebKitHtmlView.h"
#include "platform/registry/MemoryStore.h"
#include "platform/shell/RecordingShell.h"
#include "platform/sound/RecordingSoundPlayer.h"
#include "support/RunLoopUntil.h"

namespace velmora::mainwindow {

class MainWindowOnWebKit : public ::testing::Test {
 protected:
  // pollMs: how long each wait lets the loop sleep between looks (0: only while events come).
  // desktop: the shell the windows hand addresses to, when not the recording one.
  explicit MainWindowOnWebKit(unsigned pollMs = 0, shell::Shell* desktop = nullptr)
      : pollMs_(pollMs), services{registry, desktop ? *desktop : shell} {
    app.setExitHandler([] {});
    services.makeHtmlView = [](forms::Form& form, const std::string& name) {
      return std::make_unique<html::WebKitHtmlView>(form, name);
    };
    services.makeSoundPlayer = [](forms::Form&, const std::string&) { return std::make_unique<sound::RecordingSoundPlayer>(); };
  }

  Velmora& w() { return *windows.velmora; }

  ::testing::AssertionResult waitUntil(const char* what, const std::function<bool()>& done) {
    if (testing::runLoopUntil(done, 30, pollMs_)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "gave up waiting for " << what << "; caption \"" << w().Caption()
                                         << "\", location " << w().WebBrowser1->LocationURL() << ", title \""
                                         << w().WebBrowser1->LocationName() << "\", focus "
                                         << (w().ActiveControl() ? w().ActiveControl()->name() : "none");
  }
  ::testing::AssertionResult waitForCaption(const std::string& title) {
    return waitUntil(title.c_str(), [&] { return w().Caption() == "Velmora  -  " + title && !w().WebBrowser1->Busy(); });
  }

  gtk::GlibEventLoop loop;
  gtk::GtkToolkit toolkit;
  forms::Application app{loop, &toolkit};
  registry::Registry registry{std::make_shared<registry::MemoryStore>()};
  shell::RecordingShell shell;

 private:
  unsigned pollMs_;

 protected:
  Services services;
  testing::LocalHttpServer server;
  app::VelmoraApp windows{app, services};
};

}  // namespace velmora::mainwindow
