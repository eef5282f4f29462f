/*
 * Connects the login-form rules to the keyring. Every lookup goes through find, which logs a
 * missing keyring on the first failure only. offer, sent and count then shape the lookup's result
 * for their callers. Results come back through callbacks, and those of find and sent capture this,
 * so the keeper must outlive any pending keyring call.
 */
#include "platform/html/LoginKeeper.h"

#include <utility>

#include "platform/log/Log.h"

namespace velmora::html {

void LoginKeeper::find(const std::string& origin,
                       std::function<void(std::optional<std::vector<SavedLogin>>)> done) {
  keyring_.find(origin, [this, done = std::move(done)](std::optional<std::vector<SavedLogin>> logins,
                                                       const std::string& failure) {
    // failureLogged_ is set on the first failure, so later failures stay silent.
    if (!logins && !failureLogged_) {
      failureLogged_ = true;
      log::message("no keyring for the logins of web forms (" + failure +
                   "): no login is offered to be kept or filled in");
    }
    done(std::move(logins));
  });
}

void LoginKeeper::offer(const std::string& pageAddress, const std::string& frameAddress,
                        const std::string& actionAddress, std::function<void(std::vector<SavedLogin>)> done) {
  // A form that may not be filled gets an empty list without a keyring lookup.
  if (!mayFill(pageAddress, frameAddress, actionAddress)) {
    done({});
    return;
  }
  const std::string origin = originOf(pageAddress);
  find(origin, [origin, done = std::move(done)](std::optional<std::vector<SavedLogin>> logins) {
    if (logins) log::debug("logins: " + std::to_string(logins->size()) + " kept for a login form of " + origin);
    // A failed lookup is handed on as an empty list, the same as no kept logins.
    done(logins ? fillOrder(std::move(*logins)) : std::vector<SavedLogin>{});
  });
}

void LoginKeeper::sent(const SentForm& form, std::function<void(SaveDecision)> done) {
  // Decided once without the keyring's logins first: what is no login at all never reaches it.
  if (decideSave(form, {}, never_.sites()).step == SaveStep::Nothing) {
    done({});
    return;
  }
  // The form is copied into the callback, so the later decision does not depend on the caller's
  // object.
  find(originOf(form.pageAddress), [this, form, done = std::move(done)](std::optional<std::vector<SavedLogin>> logins) {
    if (!logins) {
      done({});
      return;
    }
    // Decided again with the kept logins, so the step can now be Ask, Update or Used, with the
    // never list read afresh.
    SaveDecision decision = decideSave(form, *logins, never_.sites());
    // Indexed by the SaveStep value, so the texts must follow the enum's order: Nothing, Ask,
    // Update, Used.
    static const char* const steps[] = {"nothing to ask", "asking to keep it", "asking to update it", "known as it is"};
    log::debug("logins: a login sent from " + decision.login.origin + ": " + steps[static_cast<int>(decision.step)]);
    // A known user with the same password is stored again at once, without a question.
    if (decision.step == SaveStep::Used) keep(decision.login);
    done(std::move(decision));
  });
}

void LoginKeeper::keep(const SavedLogin& login) {
  // The store's result is not looked at.
  keyring_.store(login, [](bool) {});
}

void LoginKeeper::count(const std::string& pageAddress, std::function<void(std::optional<std::size_t>)> done) {
  const std::string origin = originOf(pageAddress);
  if (origin.empty()) {
    done(std::nullopt);
    return;
  }
  find(origin, [done = std::move(done)](std::optional<std::vector<SavedLogin>> logins) {
    // nullopt means the keyring could not say, which is kept apart from zero kept logins.
    done(logins ? std::optional<std::size_t>(logins->size()) : std::nullopt);
  });
}

void LoginKeeper::forget(const std::string& pageAddress, std::function<void(bool)> done) {
  const std::string origin = originOf(pageAddress);
  if (origin.empty()) {
    done(false);
    return;
  }
  keyring_.forget(origin, {}, std::move(done));
}

}  // namespace velmora::html
