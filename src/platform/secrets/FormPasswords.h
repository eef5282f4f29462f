#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace velmora::secrets {

// A login that a site's form sent, as it is kept for the site.
struct FormLogin {
  std::string origin;  // the page's origin, "scheme://host[:port]"
  std::string action;  // the origin the form sent it to
  std::string user;
  std::string userField;
  std::string passwordField;
  std::string password;
  std::int64_t used = 0;  // when it was last saved or used, in seconds since 1970
};

// Where the logins of web forms are kept between runs: the desktop's keyring. Its calls return at
// once and answer later on the caller's loop, since a keyring may first have to be unlocked.
class FormPasswords {
 public:
  virtual ~FormPasswords() = default;
  // The logins kept for the origin; nothing when the keyring cannot be reached, with the reason.
  using Found = std::function<void(std::optional<std::vector<FormLogin>> logins, const std::string& failure)>;
  virtual void find(const std::string& origin, Found done) = 0;
  // Keeps the login in place of any kept for its origin and user; answers whether it was kept.
  virtual void store(const FormLogin& login, std::function<void(bool kept)> done) = 0;
  // Forgets the logins of the origin: the user's alone, or every one when `user` is empty.
  virtual void forget(const std::string& origin, const std::string& user, std::function<void(bool done)> done) = 0;
};

}  // namespace velmora::secrets
