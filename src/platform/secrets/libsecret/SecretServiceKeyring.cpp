/*
 * Keeps mail passwords in the desktop keyring, keyed by server and user, through libsecret's
 * asynchronous lookup and store. Each call puts the server and the caller's callback into a Call
 * record and passes it as user data. The matching callback reclaims the record in a unique_ptr and
 * answers. lookup's Answer tells a keyring failure (not reachable) apart from a keyring that
 * simply holds no password.
 */
#include "platform/secrets/libsecret/SecretServiceKeyring.h"

#include <libsecret/secret.h>

#include "platform/log/Log.h"

namespace velmora::secrets {

namespace {

const SecretSchema* schema() {
  // Built once on first use; the attribute list ends with a null-named entry.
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
  // Takes ownership of the error and frees it.
  log::message(std::string("keyring: ") + what + " for " + server + " failed: " + (error ? error->message : "?"));
  if (error) g_error_free(error);
}

// What a call in flight needs when libsecret answers; it lives until then, whoever asked.
template <typename Done>
struct Call {
  std::string server;
  Done done;
};

using LookupCall = Call<std::function<void(Keyring::Answer)>>;
using StoreCall = Call<std::function<void(bool)>>;

void lookedUp(GObject*, GAsyncResult* result, gpointer data) {
  std::unique_ptr<LookupCall> call(static_cast<LookupCall*>(data));
  GError* error = nullptr;
  gchar* password = secret_password_lookup_finish(result, &error);
  Keyring::Answer answer;
  // On an error the answer stays as it was default-constructed.
  if (error) {
    logFailure("lookup", call->server, error);
  } else {
    // Reachable without a password means the keyring answered but holds no item for this server
    // and user.
    answer.reachable = true;
    if (password) answer.password = std::string(password);
  }
  // Freed with libsecret's own function for passwords, on both paths.
  if (password) secret_password_free(password);
  call->done(std::move(answer));
}

void stored(GObject*, GAsyncResult* result, gpointer data) {
  std::unique_ptr<StoreCall> call(static_cast<StoreCall*>(data));
  GError* error = nullptr;
  const bool kept = secret_password_store_finish(result, &error);
  // Logs the server and the reason only.
  if (!kept) logFailure("store", call->server, error);
  call->done(kept);
}

}  // namespace

void SecretServiceKeyring::lookup(const std::string& server, const std::string& user,
                                  std::function<void(Answer)> done) {
  auto* call = new LookupCall{server, std::move(done)};
  // Both attributes must match, so each user on a server has an item of their own.
  secret_password_lookup(schema(), nullptr, lookedUp, call, "server", server.c_str(), "user", user.c_str(), nullptr);
}

void SecretServiceKeyring::store(const std::string& server, const std::string& user, const std::string& password,
                                 std::function<void(bool kept)> done) {
  // The label keyring managers show for the item.
  const std::string label = "Velmora Mail: " + user + " auf " + server;
  auto* call = new StoreCall{server, std::move(done)};
  secret_password_store(schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), password.c_str(), nullptr, stored, call,
                        "server", server.c_str(), "user", user.c_str(), nullptr);
}

}  // namespace velmora::secrets
