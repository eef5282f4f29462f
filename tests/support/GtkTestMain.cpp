// Entry point of the integration tests: they need GTK initialised on a real X server (the test
// command starts Xvfb when there is no DISPLAY). They run with a home and XDG folders of their own,
// made fresh for the run and removed after it, so that nothing a view saves (downloads, site data)
// reaches the user's folders.

#include <gtest/gtest.h>
#include <gtkmm/main.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/html/webkit/WebContext.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  std::string home = (std::filesystem::temp_directory_path() / "velmora-gtk-tests-XXXXXX").string();
  if (!mkdtemp(home.data())) return 1;
  setenv("HOME", home.c_str(), 1);
  for (const char* variable : {"XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME"}) {
    const std::string folder = home + "/" + variable;
    std::filesystem::create_directory(folder);
    setenv(variable, folder.c_str(), 1);
  }
  int result = 0;
  {
    Gtk::Main kit(argc, argv);
    velmora::html::configureWebContext(
        velmora::html::WebContextOptions{.ephemeral = true, .pageExtensionFolder = VELMORA_PAGE_EXTENSION_FOLDER});
    result = RUN_ALL_TESTS();
  }
  std::error_code ignored;
  std::filesystem::remove_all(home, ignored);
  return result;
}
