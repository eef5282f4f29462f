#pragma once

#include <memory>

#include "platform/secrets/PasswordStore.h"

namespace velmora::secrets {

// The desktop's keyring through the Secret Service (libsecret): one item per server and user, in
// the default collection, under the schema "org.velmora.Velmora.Mail".
class SecretServiceKeyring : public Keyring {
 public:
  // Asks the session bus for the Secret Service once, when first needed, so that a run that sends
  // no mail never talks to it.
  bool available() override;

  std::optional<std::string> lookup(const std::string& server, const std::string& user) override;
  bool store(const std::string& server, const std::string& user, const std::string& password) override;

 private:
  std::optional<bool> available_;
};

}  // namespace velmora::secrets
