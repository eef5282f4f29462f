/*
 * Answers lookups from the logins kept in this run, else from the keyring. Refusals are recorded
 * per server and user, so a refused keyring password is withheld until keep is called for that
 * user.
 */
#include "platform/secrets/PasswordStore.h"

namespace velmora::secrets {

void PasswordStore::lookup(const std::string& server, const std::string& user, std::function<void(Found)> done) {
  // A login of this run is matched by server alone and answered at once, with canRemember false.
  if (auto found = run_.find(server); found != run_.end()) return done(Found{found->second, false});
  if (!keyring_) return done(Found{std::nullopt, false});
  // Asked even for a refused password: the answer also tells whether a new one can be remembered.
  const bool trusted = !refused_.contains({server, user});
  keyring_->lookup(server, user, [user, trusted, done = std::move(done)](Keyring::Answer answer) {
    Found found{std::nullopt, answer.reachable};
    // canRemember follows the keyring's reachability even when a refused password is withheld.
    if (trusted && answer.password) found.login = Login{user, *answer.password};
    done(std::move(found));
  });
}

void PasswordStore::keep(const std::string& server, const Login& login) {
  run_[server] = login;
  refused_.erase({server, login.user});
}

void PasswordStore::remember(const std::string& server, const Login& login, std::function<void(bool kept)> done) {
  if (!keyring_) return done(false);
  keyring_->store(server, login.user, login.password, std::move(done));
}

void PasswordStore::refused(const std::string& server, const std::string& user) {
  // Only the run's login is dropped; the keyring entry stays but is ignored while the refusal
  // lasts.
  run_.erase(server);
  refused_.insert({server, user});
}

}  // namespace velmora::secrets
