// Entry point of the integration tests: they need GTK initialised on a real X server (the test
// command starts Xvfb when there is no DISPLAY).

#include <gtest/gtest.h>
#include <gtkmm/main.h>

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  Gtk::Main kit(argc, argv);
  return RUN_ALL_TESTS();
}
