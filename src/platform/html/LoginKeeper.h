#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/html/LoginForms.h"
#include "platform/profile/NeverSaveSites.h"
#include "platform/secrets/FormPasswords.h"

namespace velmora::html {

// The logins of web forms for the views and the site information window: kept in the desktop's
// keyring, offered to the forms of their own site, and asked about once a form has sent one, except
// for the sites the user said never for. A run that keeps no saved data has none of this. Without
// a keyring nothing is offered or asked, and the log says why, once.
class LoginKeeper {
 public:
  LoginKeeper(secrets::FormPasswords& keyring, profile::NeverSaveSites& never) : keyring_(keyring), never_(never) {}

  // The logins to offer a login form of the page, the one to fill first at the head; none when the
  // form may not be filled (another origin's frame, a plain HTTP page, an action elsewhere).
  void offer(const std::string& pageAddress, const std::string& frameAddress, const std::string& actionAddress,
             std::function<void(std::vector<SavedLogin>)> done);
  // What to ask about a form the page sent; a login already known as it is becomes the most
  // recently used without a question.
  void sent(const SentForm& form, std::function<void(SaveDecision)> done);
  // The user's answers.
  void keep(const SavedLogin& login);
  void never(const std::string& origin) { never_.add(origin); }

  // For the site information window: how many logins are kept for the page's site (nothing when
  // the keyring cannot say), and forgetting them all.
  void count(const std::string& pageAddress, std::function<void(std::optional<std::size_t>)> done);
  void forget(const std::string& pageAddress, std::function<void(bool done)> done);

 private:
  void find(const std::string& origin, std::function<void(std::optional<std::vector<SavedLogin>>)> done);

  secrets::FormPasswords& keyring_;
  profile::NeverSaveSites& never_;
  bool failureLogged_ = false;
};

}  // namespace velmora::html
