#pragma once

#include <memory>

#include "platform/secrets/PasswordStore.h"

namespace velmora::secrets {

// The desktop's keyring through the Secret Service (libsecret): one item per server and user, in
// the default collection, under the schema "org.velmora.Velmora.Mail". Every call is libsecret's
// asynchronous one and answers on the thread's default main loop, so that an unlock prompt never
// holds up the window. Nothing is asked of the session bus before the first call, so a run that
// sends no mail never talks to it.
class SecretServiceKeyring : public Keyring {
 public:
  void lookup(const std::string& server, const std::string& user, std::function<void(Answer)> done) override;
  void store(const std::string& server, const std::string& user, const std::string& password,
             std::function<void(bool kept)> done) override;
};

}  // namespace velmora::secrets
