#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>

namespace velmora::secrets {

// A place that keeps passwords between runs, keyed by server and user: the desktop's keyring. Its
// calls return at once and answer later on the caller's loop (or at once, when they can), since a
// keyring may first have to be unlocked by the user.
class Keyring {
 public:
  struct Answer {
    // Whether the keyring could be reached at all.
    bool reachable = false;
    std::optional<std::string> password;
  };
  virtual ~Keyring() = default;
  virtual void lookup(const std::string& server, const std::string& user, std::function<void(Answer)> done) = 0;
  // Answers whether the password is kept.
  virtual void store(const std::string& server, const std::string& user, const std::string& password,
                     std::function<void(bool kept)> done) = 0;
};

struct Login {
  std::string user;
  std::string password;
};

// The passwords of one run: what the user gave in this run, and, through the keyring when there is
// one, what they asked to be remembered. Nothing is ever written anywhere else.
class PasswordStore {
 public:
  struct Found {
    std::optional<Login> login;
    // Whether a password given now could be remembered beyond this run.
    bool canRemember = false;
  };

  explicit PasswordStore(std::unique_ptr<Keyring> keyring = nullptr) : keyring_(std::move(keyring)) {}

  // Answers with the login for the server: the one given in this run, else the keyring's for the
  // user. No login after the server has refused that user's password, until a new one is given.
  void lookup(const std::string& server, const std::string& user, std::function<void(Found)> done);
  // Keeps the login for the rest of the run.
  void keep(const std::string& server, const Login& login);
  // Stores the login in the keyring; answers whether the keyring took it (never without one).
  void remember(const std::string& server, const Login& login, std::function<void(bool kept)> done);
  // The server refused the password: forget it for this run and stop using the keyring's for the
  // user, so that the next send asks again.
  void refused(const std::string& server, const std::string& user);

 private:
  std::unique_ptr<Keyring> keyring_;
  std::map<std::string, Login> run_;
  std::set<std::pair<std::string, std::string>> refused_;
};

}  // namespace velmora::secrets
