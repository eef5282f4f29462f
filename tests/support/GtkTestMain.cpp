// Entry point of the integration tests: they need GTK initialised on a real X server (the test
// command starts Xvfb when there is no DISPLAY). They run with a home and XDG folders of their own,
// made fresh for the run and removed after it, so that nothing a view saves (downloads, site data)
// reaches the user's folders.

#include <gtest/gtest.h>
#include <gtkmm/main.h>
#include <stdlib.h>

#include "platform/html/webkit/WebContext.h"
#include "support/ScratchFolder.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  const velmora::testing::ScratchFolder home;
  setenv("HOME", home.path().c_str(), 1);
  for (const char* variable : {"XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME"})
    setenv(variable, home.folder(variable).c_str(), 1);
  Gtk::Main kit(argc, argv);
  velmora::html::configureWebContext(
      velmora::html::WebContextOptions{.ephemeral = true, .pageExtensionFolder = VELMORA_PAGE_EXTENSION_FOLDER});
  return RUN_ALL_TESTS();
}
