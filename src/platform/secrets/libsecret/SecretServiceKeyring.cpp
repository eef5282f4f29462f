#include "platform/secrets/libsecret/SecretServiceKeyring.h"

#include <libsecret/secret.h>

#include "platform/log/Log.h"

namespace velmora::secrets {

namespace {

const SecretSchema* schema() {
  static const SecretSchema s = {"org.velmora.Velmora.Mail",
                                 SECRET_SCHEMA_NONE,
                                 {{"server", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                  {"user", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                  {nullptr, static_cast<SecretSchemaAttributeType>(0)}},
                                 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  return &s;
}

// Logs why the keyring failed; never what was asked of it beyond the server.
void logFailure(const char* what, const std::string& server, GError* error) {
  log::message(std::string("keyring: ") + what + " for " + server + " failed: " + (error ? error->message : "?"));
  if (error) g_error_free(error);
}

}  // namespace

bool SecretServiceKeyring::available() {
  if (available_) return *available_;
  GError* error = nullptr;
  SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error);
  available_ = service != nullptr;
  if (service) {
    g_object_unref(service);
  } else {
    log::message(std::string("keyring: no Secret Service: ") + (error ? error->message : "?"));
    if (error) g_error_free(error);
  }
  return *available_;
}

std::optional<std::string> SecretServiceKeyring::lookup(const std::string& server, const std::string& user) {
  GError* error = nullptr;
  gchar* password = secret_password_lookup_sync(schema(), nullptr, &error, "server", server.c_str(), "user",
                                                user.c_str(), nullptr);
  if (error) {
    logFailure("lookup", server, error);
    return std::nullopt;
  }
  if (password == nullptr) return std::nullopt;
  std::string result(password);
  secret_password_free(password);
  return result;
}

bool SecretServiceKeyring::store(const std::string& server, const std::string& user, const std::string& password) {
  GError* error = nullptr;
  const std::string label = "Velmora Mail: " + user + " auf " + server;
  const gboolean ok = secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), password.c_str(),
                                                 nullptr, &error, "server", server.c_str(), "user", user.c_str(),
                                                 nullptr);
  if (!ok) logFailure("store", server, error);
  return ok;
}

}  // namespace velmora::secrets
