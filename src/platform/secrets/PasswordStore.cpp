#include "platform/secrets/PasswordStore.h"

namespace velmora::secrets {

std::optional<Login> PasswordStore::lookup(const std::string& server, const std::string& user) {
  if (auto found = run_.find(server); found != run_.end()) return found->second;
  if (!canRemember() || refused_.contains({server, user})) return std::nullopt;
  if (auto password = keyring_->lookup(server, user)) return Login{user, *password};
  return std::nullopt;
}

bool PasswordStore::keep(const std::string& server, const Login& login, bool remember) {
  run_[server] = login;
  refused_.erase({server, login.user});
  return remember && canRemember() && keyring_->store(server, login.user, login.password);
}

void PasswordStore::refused(const std::string& server, const std::string& user) {
  run_.erase(server);
  refused_.insert({server, user});
}

}  // namespace velmora::secrets
