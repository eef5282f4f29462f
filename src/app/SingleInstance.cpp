#include "app/SingleInstance.h"

#include <gio/gio.h>

#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <stop_token>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/log/Log.h"

namespace velmora::app {

namespace {

constexpr const char* kOpenAction = "open-address";

// Where GApplication puts an application's objects on the bus.
std::string objectPathFor(const std::string& applicationId) {
  std::string path = "/" + applicationId;
  for (char& c : path) {
    if (c == '.') c = '/';
    if (c == '-') c = '_';
  }
  return path;
}

GVariant* noPlatformData() { return g_variant_new_array(G_VARIANT_TYPE("{sv}"), nullptr, 0); }

}  // namespace

// The answer time of one claim. Calls that take a timeout get what is left of it; GApplication's
// registration takes none and, when another program has the name, asks that program for its actions
// and would wait as long as the bus allows (25 s), so a timer thread cancels it when the time is up.
class SingleInstance::Deadline {
 public:
  explicit Deadline(std::chrono::milliseconds within)
      : end_(std::chrono::steady_clock::now() + within),
        cancellable_(g_cancellable_new(), g_object_unref),
        timer_([this](std::stop_token stop) {
          std::mutex mutex;
          std::unique_lock lock(mutex);
          std::condition_variable_any().wait_until(lock, stop, end_, [] { return false; });
          if (!stop.stop_requested()) g_cancellable_cancel(cancellable_.get());
        }) {}

  GCancellable* cancellable() const { return cancellable_.get(); }

  // For a call's own timeout: never zero or less, which GDBus would read as its default.
  int remainingMilliseconds() const {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(end_ - std::chrono::steady_clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 1;
  }

 private:
  const std::chrono::steady_clock::time_point end_;
  const std::unique_ptr<GCancellable, decltype(&g_object_unref)> cancellable_;
  // Last, so that it is stopped and joined before the cancellable goes.
  std::jthread timer_;
};

SingleInstance::SingleInstance(const std::string& applicationId, std::chrono::milliseconds answerTime)
    : applicationId_(applicationId), answerTime_(answerTime) {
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
  const Deadline deadline(answerTime_);
  GError* error = nullptr;
  if (!g_application_register(application_, deadline.cancellable(), &error)) {
    // Cancelled: another program has the name and did not say what it offers in time.
    const bool notAnswered = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
    const std::string reason = error->message;
    g_error_free(error);
    if (notAnswered) return failed(address, "it did not answer");
    log::message("the session bus could not be used: " + reason);
    return Role::Alone;
  }
  if (!g_application_get_dbus_connection(application_)) return Role::Alone;
  if (!g_application_get_is_remote(application_)) return Role::First;
  return handOver(g_application_get_dbus_connection(application_), address, deadline);
}

SingleInstance::Role SingleInstance::handOverToRunning(const std::string& address) {
  if (!application_) return Role::Alone;
  const Deadline deadline(answerTime_);
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, deadline.cancellable(), &error);
  if (!bus) {
    log::message(std::string("the session bus could not be used: ") + error->message);
    g_error_free(error);
    return Role::Alone;
  }
  GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                "org.freedesktop.DBus", "NameHasOwner",
                                                g_variant_new("(s)", applicationId_.c_str()), G_VARIANT_TYPE("(b)"),
                                                G_DBUS_CALL_FLAGS_NONE, deadline.remainingMilliseconds(),
                                                deadline.cancellable(), &error);
  Role role = Role::Alone;
  if (!reply) {
    log::message(std::string("the session bus could not be used: ") + error->message);
    g_error_free(error);
  } else {
    gboolean owned = FALSE;
    g_variant_get(reply, "(b)", &owned);
    g_variant_unref(reply);
    if (owned) role = handOver(bus, address, deadline);
  }
  g_object_unref(bus);
  return role;
}

// Hands over with calls that wait for the running browser's reply: GApplication's own calls expect
// none, and a message that has only left this program says nothing about whether the browser took it.
SingleInstance::Role SingleInstance::handOver(GDBusConnection* bus, const std::string& address,
                                              const Deadline& deadline) {
  GVariant* parameters = nullptr;
  const char* interface = nullptr;
  if (address.empty()) {
    interface = "org.gtk.Application";
    parameters = g_variant_new("(@a{sv})", noPlatformData());
  } else {
    interface = "org.gtk.Actions";
    GVariant* argument = g_variant_new_variant(g_variant_new_string(addressForHandOver(address).c_str()));
    parameters = g_variant_new("(s@av@a{sv})", kOpenAction, g_variant_new_array(G_VARIANT_TYPE_VARIANT, &argument, 1),
                               noPlatformData());
  }
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_sync(
      bus, applicationId_.c_str(), objectPathFor(applicationId_).c_str(),
      interface, "Activate", parameters, G_VARIANT_TYPE_UNIT, G_DBUS_CALL_FLAGS_NO_AUTO_START,
      deadline.remainingMilliseconds(), deadline.cancellable(), &error);
  if (!reply) {
    const bool notAnswered = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_TIMED_OUT) ||
                             g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
    const std::string reason = error->message;
    g_error_free(error);
    return failed(address, notAnswered ? "it did not answer" : reason);
  }
  g_variant_unref(reply);
  return Role::HandedOver;
}

SingleInstance::Role SingleInstance::failed(const std::string& address, const std::string& reason) {
  // The address itself is left out: it may carry a password, and the user knows what was asked for.
  failure_ = std::string("the browser already running with this profile ") +
             (address.empty() ? "did not come to the front: " : "did not take the address: ") + reason;
  return Role::Failed;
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
