#pragma once

// What the tests of form logins on the real view share: login pages that show in their title what
// their fields hold, scripts run in the
// page, and a keyring whose calls the test can count.

#include <gtest/gtest.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/secrets/FormPasswords.h"
#include "support/RunLoopUntil.h"

namespace velmora::testing {

// A page with a login form sent to /welcome. Its title shows the user field and the password field
// as "user|password" once the page has loaded, and whenever either changes as a user's typing
// changes it: the fields may be filled in before the page's script has run. The user field covers the
// middle of the page, where a click puts the keyboard focus into it.
inline std::string loginPage(const std::string& action = "/welcome", const std::string& extra = "") {
  return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Anmeldung</title>"
         "<style>#user { position: fixed; left: 0; top: 0; width: 100%; height: 60%; }</style></head><body>"
         "<form id=\"login\" action=\"" + action + "\" method=\"post\">"
         "<input name=\"user\" id=\"user\"><input type=\"password\" name=\"pw\" id=\"pw\"><button>Anmelden</button>"
         "</form><script>"
         "const show = () => { document.title = user.value + '|' + pw.value; };"
         "for (const f of [user, pw]) for (const e of ['input', 'change']) f.addEventListener(e, show);"
         "addEventListener('load', show);"
         "</script>" + extra + "</body></html>";
}

inline std::string welcomePage() {
  return "<!DOCTYPE html><html><head><title>Willkommen</title></head><body>Angemeldet</body></html>";
}

// Runs a script in the page's main frame and answers what it gives as text; nothing when it failed.
inline std::optional<std::string> runScript(WebKitWebView* view, const std::string& script) {
  struct Result {
    bool done = false;
    std::optional<std::string> text;
  } result;
  webkit_web_view_evaluate_javascript(
      view, script.c_str(), -1, nullptr, nullptr, nullptr,
      [](GObject* source, GAsyncResult* async, gpointer data) {
        auto* r = static_cast<Result*>(data);
        JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), async, nullptr);
        if (value) {
          gchar* text = jsc_value_to_string(value);
          r->text = text;
          g_free(text);
          g_object_unref(value);
        }
        r->done = true;
      },
      &result);
  runLoopUntil([&] { return result.done; });
  return result.text;
}

// Fills the login form of the page as the script puts it and sends it as its button would.
inline std::string sendLogin(const std::string& user, const std::string& password) {
  return "user.value = '" + user + "'; pw.value = '" + password +
         "'; document.getElementById('login').requestSubmit(); 'sent'";
}

// A keyring that counts what is asked of it, in front of another.
class CountingPasswords : public secrets::FormPasswords {
 public:
  explicit CountingPasswords(secrets::FormPasswords& keyring) : keyring_(keyring) {}
  void find(const std::string& origin, Found done) override {
    ++finds;
    keyring_.find(origin, std::move(done));
  }
  void store(const secrets::FormLogin& login, std::function<void(bool)> done) override {
    ++stores;
    keyring_.store(login, [this, done = std::move(done)](bool kept) {
      ++storesAnswered;
      done(kept);
    });
  }
  void forget(const std::string& origin, const std::string& user, std::function<void(bool)> done) override {
    keyring_.forget(origin, user, std::move(done));
  }
  int finds = 0;
  int stores = 0;
  int storesAnswered = 0;

 private:
  secrets::FormPasswords& keyring_;
};

// A keyring in memory, for runs that must never reach one.
class MemoryPasswords : public secrets::FormPasswords {
 public:
  void find(const std::string& origin, Found done) override {
    std::vector<secrets::FormLogin> found;
    for (const auto& login : logins)
      if (login.origin == origin) found.push_back(login);
    done(std::move(found), {});
  }
  void store(const secrets::FormLogin& login, std::function<void(bool)> done) override {
    logins.push_back(login);
    done(true);
  }
  void forget(const std::string&, const std::string&, std::function<void(bool)> done) override { done(true); }
  std::vector<secrets::FormLogin> logins;
};

}  // namespace velmora::testing
