#include "platform/html/webkit/AccessibilityBus.h"

#include <gio/gio.h>

#include <string>

#include "platform/html/BusAddress.h"
#include "platform/log/Log.h"

namespace velmora::html {

namespace {

// The address WebKit will take; empty when there is none.
std::string accessibilityBusAddress() {
  if (const char* given = g_getenv("AT_SPI_BUS_ADDRESS"); given && *given) return given;
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (!bus) {
    g_error_free(error);
    return {};
  }
  GVariant* reply = g_dbus_connection_call_sync(bus, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress",
                                                nullptr, G_VARIANT_TYPE("(s)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
                                                &error);
  g_object_unref(bus);
  if (!reply) {
    // No accessibility service on this bus, or one that fails: WebKit finds none either.
    g_error_free(error);
    return {};
  }
  const gchar* address = nullptr;
  g_variant_get(reply, "(&s)", &address);
  std::string found = address;
  g_variant_unref(reply);
  return found;
}

}  // namespace

void leaveOutAGoneAccessibilityBus() {
  const std::string address = accessibilityBusAddress();
  for (const std::string& file : socketFilesOf(address)) {
    if (g_file_test(file.c_str(), G_FILE_TEST_EXISTS)) continue;
    // WebKit takes AT_SPI_BUS_ADDRESS before it asks the bus. An address without a socket file has
    // it bind nothing into the sandbox, and one of no known kind can never be connected to; the
    // empty address for the pages keeps them from trying, and GTK's bridge stays unloaded.
    g_setenv("AT_SPI_BUS_ADDRESS", "disabled:", TRUE);
    g_setenv("WEBKIT_A11Y_BUS_ADDRESS", "", TRUE);
    g_setenv("NO_AT_BRIDGE", "1", TRUE);
    log::message("the accessibility bus is gone (" + file + " does not exist): running without accessibility");
    return;
  }
}

}  // namespace velmora::html
