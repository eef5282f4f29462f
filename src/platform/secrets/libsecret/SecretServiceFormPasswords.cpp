/*
 * Keeps the logins of web forms in the desktop keyring through libsecret's asynchronous password
 * calls. Each public call puts what its answer will need into a small record (FindCall, StoreCall
 * or ForgetCall) and hands libsecret the raw pointer as user data. The matching callback takes the
 * record back into a unique_ptr, so it is freed once the answer has come. find searches by origin
 * and turns each item it gets into a FormLogin. store first runs forget for the same origin and
 * user, and stores the new item only after that clear has answered. All three calls use the one
 * static schema.
 */
#include "platform/secrets/libsecret/SecretServiceFormPasswords.h"

#include <libsecret/secret.h>

#include <memory>
#include <utility>

#include "platform/log/Log.h"

namespace velmora::secrets {

namespace {

const SecretSchema* schema() {
  // Built on first use and kept for the whole run; the attribute list ends with a null-named
  // entry, as libsecret expects.
  static const SecretSchema s = {"org.velmora.Velmora.FormPassword",
                                 SECRET_SCHEMA_NONE,
                                 {{"origin", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                  {"action", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                  {"user", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                  {"user-field", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                  {"password-field", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                  {nullptr, static_cast<SecretSchemaAttributeType>(0)}},
                                 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  return &s;
}

// Why a call failed, for the log; never what was asked of it beyond the origin.
std::string failure(GError* error) {
  // Takes ownership of the error and clears it, so the caller must not touch it afterwards; a null
  // error reads as "?".
  std::string why = error ? error->message : "?";
  g_clear_error(&error);
  return why;
}

std::string attribute(GHashTable* attributes, const char* name) {
  // A missing attribute reads as an empty string rather than null, so a FormLogin can always be
  // built from it.
  const auto* value = static_cast<const char*>(g_hash_table_lookup(attributes, name));
  return value ? value : "";
}

struct FindCall {
  std::string origin;
  FormPasswords::Found done;
};

void found(GObject*, GAsyncResult* result, gpointer data) {
  // Takes back ownership of the record that find handed to libsecret; it is freed on every path
  // out of this callback.
  std::unique_ptr<FindCall> call(static_cast<FindCall*>(data));
  GError* error = nullptr;
  GList* items = secret_password_search_finish(result, &error);
  if (error) {
    call->done(std::nullopt, failure(error));
    return;
  }
  std::vector<FormLogin> logins;
  for (GList* i = items; i; i = i->next) {
    auto* item = static_cast<SecretRetrievable*>(i->data);
    // Entries that are not SecretItems are skipped, and so are items whose secret did not load.
    if (!SECRET_IS_ITEM(item)) continue;
    SecretValue* secret = secret_item_get_secret(SECRET_ITEM(item));
    if (!secret) continue;
    GHashTable* attributes = secret_retrievable_get_attributes(item);
    const gchar* password = secret_value_get_text(secret);
    // A password that is missing or not text becomes an empty string; the modification time comes
    // from the item itself.
    FormLogin login{attribute(attributes, "origin"),
                    attribute(attributes, "action"),
                    attribute(attributes, "user"),
                    attribute(attributes, "user-field"),
                    attribute(attributes, "password-field"),
                    password ? password : "",
                    static_cast<std::int64_t>(secret_retrievable_get_modified(item))};
    // Both getters gave new references, which are released once their strings have been copied.
    g_hash_table_unref(attributes);
    secret_value_unref(secret);
    // Only a login kept for exactly this origin: the search matches whole attributes, but the
    // keyring is not ours alone.
    if (login.origin == call->origin) logins.push_back(std::move(login));
  }
  // Frees the list and drops the reference each entry held.
  g_list_free_full(items, g_object_unref);
  // After a successful search the caller gets a list, possibly empty, and an empty reason.
  call->done(std::move(logins), {});
}

struct StoreCall {
  FormLogin login;
  std::function<void(bool)> done;
};

void stored(GObject*, GAsyncResult* result, gpointer data) {
  std::unique_ptr<StoreCall> call(static_cast<StoreCall*>(data));
  GError* error = nullptr;
  const bool kept = secret_password_store_finish(result, &error);
  // Only the origin and the reason are logged, never the user or the password.
  if (!kept) log::message("keyring: a login for " + call->login.origin + " was not kept: " + failure(error));
  call->done(kept);
}

void storeNow(std::unique_ptr<StoreCall> call) {
  const FormLogin& l = call->login;
  const std::string label = "Velmora: " + l.user + " auf " + l.origin;
  secret_password_store(schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), l.password.c_str(), nullptr, stored,
                        call.get(), "origin", l.origin.c_str(), "action", l.action.c_str(), "user", l.user.c_str(),
                        "user-field", l.userField.c_str(), "password-field", l.passwordField.c_str(), nullptr);
  // The pending callback now owns the record and frees it in stored.
  call.release();
}

struct ForgetCall {
  std::string origin;
  std::function<void(bool)> done;
};

void forgotten(GObject*, GAsyncResult* result, gpointer data) {
  // Reclaims the record that forget handed to libsecret.
  std::unique_ptr<ForgetCall> call(static_cast<ForgetCall*>(data));
  GError* error = nullptr;
  secret_password_clear_finish(result, &error);  // false without an error: there was nothing to forget
  if (error) {
    log::message("keyring: the logins for " + call->origin + " were not forgotten: " + failure(error));
    call->done(false);
    return;
  }
  // Reached both when items were removed and when there were none to remove.
  call->done(true);
}

}  // namespace

void SecretServiceFormPasswords::find(const std::string& origin, Found done) {
  auto* call = new FindCall{origin, std::move(done)};
  // ALL returns every match rather than only the first, UNLOCK may prompt to unlock the
  // collection, and LOAD_SECRETS fetches the passwords that found reads.
  const auto flags =
      static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL | SECRET_SEARCH_UNLOCK | SECRET_SEARCH_LOAD_SECRETS);
  // Searches by origin alone; found then keeps only the exact matches.
  secret_password_search(schema(), flags, nullptr, found, call, "origin", origin.c_str(), nullptr);
}

void SecretServiceFormPasswords::store(const FormLogin& login, std::function<void(bool kept)> done) {
  // Another action or other field names would make another item: the user's old one goes first.
  auto call = std::make_shared<StoreCall>(StoreCall{login, std::move(done)});
  // A shared_ptr keeps the lambda copyable, as std::function needs. The result of forget is
  // ignored, so a clear that fails still goes on to the store.
  forget(login.origin, login.user, [call](bool) { storeNow(std::make_unique<StoreCall>(std::move(*call))); });
}

void SecretServiceFormPasswords::forget(const std::string& origin, const std::string& user,
                                        std::function<void(bool done)> done) {
  auto* call = new ForgetCall{origin, std::move(done)};
  // An empty user clears every login of the origin; otherwise only that user's items are cleared.
  if (user.empty())
    secret_password_clear(schema(), nullptr, forgotten, call, "origin", origin.c_str(), nullptr);
  else
    secret_password_clear(schema(), nullptr, forgotten, call, "origin", origin.c_str(), "user", user.c_str(), nullptr);
}

}  // namespace velmora::secrets
