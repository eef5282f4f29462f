// Entry point of the integration tests: they need GTK initialised on a real X server (the test
// command starts Xvfb when there is no DISPLAY). They run with a home and XDG folders of their own,
// made fresh for the run and removed after it, so that nothing a view saves (downloads, site data)
// reaches the user's folders. Their views reach no host beyond the loopback: every other one goes to
// the run's name stand-in, which knows none. Tests that run in network namespaces of their own, where
// nothing beyond the loopback exists and a hosts file names their hosts, are built without it
// (VELMORA_NAMES_FROM_HOSTS_FILE).

#include <gtest/gtest.h>
#include <gtkmm/main.h>
#include <stdlib.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <optional>

#include "platform/html/webkit/WebContext.h"
#include "support/ScratchFolder.h"

#ifndef VELMORA_NAMES_FROM_HOSTS_FILE
#include "support/NameStandIn.h"

namespace {

std::optional<velmora::testing::NameStandIn> standIn;

// Every load of a host that is not this machine goes to the stand-in, and with it every name.
void sendOtherHostsToTheStandIn(WebKitWebContext* context) {
  const char* loopback[] = {"localhost", "127.0.0.0/8", "::1", nullptr};
  WebKitNetworkProxySettings* proxy = webkit_network_proxy_settings_new(standIn->uri().c_str(), loopback);
  webkit_website_data_manager_set_network_proxy_settings(webkit_web_context_get_website_data_manager(context),
                                                         WEBKIT_NETWORK_PROXY_MODE_CUSTOM, proxy);
  webkit_network_proxy_settings_free(proxy);
}

}  // namespace

velmora::testing::NameStandIn& velmora::testing::nameStandIn() { return *standIn; }
#endif

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Without both, a view could start a session bus on demand for the display, with this run's
  // folders, and leave it to the runs after it.
  for (const char* variable : {"DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR"}) {
    if (!getenv(variable) && !::testing::GTEST_FLAG(list_tests)) {
      std::fprintf(stderr, "%s is not set: run the tests in the environment of the test command (scripts/lib/test-env.sh)\n",
                   variable);
      return 1;
    }
  }
  const velmora::testing::ScratchFolder home;
  setenv("HOME", home.path().c_str(), 1);
  for (const char* variable : {"XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME"})
    setenv(variable, home.folder(variable).c_str(), 1);
  Gtk::Main kit(argc, argv);
#ifdef VELMORA_KEEPS_SITE_DATA
  // As a run that keeps its site data does, in the run's own folders.
  constexpr bool kEphemeral = false;
#else
  constexpr bool kEphemeral = true;
#endif
  velmora::html::configureWebContext(
      velmora::html::WebContextOptions{.ephemeral = kEphemeral, .pageExtensionFolder = VELMORA_PAGE_EXTENSION_FOLDER});
#ifdef VELMORA_NAMES_FROM_HOSTS_FILE
  return RUN_ALL_TESTS();
#else
  standIn.emplace();
  sendOtherHostsToTheStandIn(velmora::html::sharedWebContext());
  const int result = RUN_ALL_TESTS();
  standIn.reset();
  return result;
#endif
}
