#include "app/SingleInstance.h"

#include <gio/gio.h>

#include <filesystem>
#include <system_error>
#include <utility>

#include "platform/log/Log.h"

namespace velmora::app {

namespace {

constexpr const char* kOpenAction = "open-address";

}  // namespace

SingleInstance::SingleInstance(const std::string& applicationId) {
  if (!g_application_id_is_valid(applicationId.c_str())) {
    log::warning("not a valid application id: " + applicationId);
    return;
  }
  application_ = g_application_new(applicationId.c_str(), G_APPLICATION_DEFAULT_FLAGS);
  GSimpleAction* open = g_simple_action_new(kOpenAction, G_VARIANT_TYPE_STRING);
  g_signal_connect(open, "activate", G_CALLBACK(+[](GSimpleAction*, GVariant* parameter, gpointer self) {
                     static_cast<SingleInstance*>(self)->received(g_variant_get_string(parameter, nullptr));
                   }),
                   this);
  g_action_map_add_action(G_ACTION_MAP(application_), G_ACTION(open));
  g_object_unref(open);
  g_signal_connect(application_, "activate", G_CALLBACK(+[](GApplication*, gpointer self) {
                     static_cast<SingleInstance*>(self)->received({});
                   }),
                   this);
}

SingleInstance::~SingleInstance() {
  // The name on the bus goes with the application.
  if (application_) g_object_unref(application_);
}

SingleInstance::Role SingleInstance::claim(const std::string& address) {
  if (!application_) return Role::Alone;
  GError* error = nullptr;
  if (!g_application_register(application_, nullptr, &error)) {
    log::message(std::string("the session bus could not be used: ") + error->message);
    g_error_free(error);
    return Role::Alone;
  }
  GDBusConnection* bus = g_application_get_dbus_connection(application_);
  if (!bus) return Role::Alone;
  if (!g_application_get_is_remote(application_)) return Role::First;
  if (address.empty())
    g_application_activate(application_);
  else
    g_action_group_activate_action(G_ACTION_GROUP(application_), kOpenAction,
                                   g_variant_new_string(addressForHandOver(address).c_str()));
  if (!g_dbus_connection_flush_sync(bus, nullptr, &error)) {
    log::message(std::string("the address could not be handed over: ") + error->message);
    g_error_free(error);
  }
  return Role::HandedOver;
}

void SingleInstance::setReceiver(std::function<void(const std::string&)> receiver) {
  receiver_ = std::move(receiver);
  for (const std::string& address : std::exchange(waiting_, {})) receiver_(address);
}

void SingleInstance::received(const std::string& address) {
  if (receiver_)
    receiver_(address);
  else
    waiting_.push_back(address);
}

bool forgetUnusableSessionBus() {
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (bus) {
    // GLib keeps the connection for the process; GApplication takes it from there.
    g_object_unref(bus);
    return true;
  }
  const char* address = g_getenv("DBUS_SESSION_BUS_ADDRESS");
  log::message(std::string("running without a session bus: ") + error->message);
  g_error_free(error);
  if (address) g_unsetenv("DBUS_SESSION_BUS_ADDRESS");
  return false;
}

std::string addressForHandOver(const std::string& address) {
  if (address.empty() || address[0] != '.') return address;
  std::error_code ec;
  if (!std::filesystem::exists(address, ec)) return address;
  const auto absolute = std::filesystem::absolute(address, ec);
  return ec ? address : absolute.lexically_normal().string();
}

}  // namespace velmora::app
