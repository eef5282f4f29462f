#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>

namespace velmora::secrets {

// A place that keeps passwords between runs, keyed by server and user: the desktop's keyring.
class Keyring {
 public:
  virtual ~Keyring() = default;
  // Whether the keyring can be reached at all.
  virtual bool available() = 0;
  virtual std::optional<std::string> lookup(const std::string& server, const std::string& user) = 0;
  // Whether the password is kept.
  virtual bool store(const std::string& server, const std::string& user, const std::string& password) = 0;
};

struct Login {
  std::string user;
  std::string password;
};

// The passwords of one run: what the user gave in this run, and, through the keyring when there is
// one, what they asked to be remembered. Nothing is ever written anywhere else.
class PasswordStore {
 public:
  explicit PasswordStore(std::unique_ptr<Keyring> keyring = nullptr) : keyring_(std::move(keyring)) {}

  // Whether a password can be remembered beyond this run.
  bool canRemember() const { return keyring_ && keyring_->available(); }
  // The login for the server: the one given in this run, else the keyring's for the user. Nothing
  // after the server has refused that user's password, until a new one is given.
  std::optional<Login> lookup(const std::string& server, const std::string& user);
  // Keeps the login for the run, and in the keyring when asked to and there is one. Returns whether
  // the keyring took it.
  bool keep(const std::string& server, const Login& login, bool remember);
  // The server refused the password: forget it for this run and stop using the keyring's for the
  // user, so that the next send asks again.
  void refused(const std::string& server, const std::string& user);

 private:
  std::unique_ptr<Keyring> keyring_;
  std::map<std::string, Login> run_;
  std::set<std::pair<std::string, std::string>> refused_;
};

}  // namespace velmora::secrets
