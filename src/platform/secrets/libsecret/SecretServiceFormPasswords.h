#pragma once

#include "platform/secrets/FormPasswords.h"

namespace velmora::secrets {

// The logins of web forms in the desktop's keyring through the Secret Service (libsecret): one item
// per origin and user, in the default collection, under the schema
// "org.velmora.Velmora.FormPassword", whose attributes are the origin, the action's origin, the
// user name and the names of the two fields. Every call is libsecret's asynchronous one and answers
// on the thread's default main loop, so that an unlock prompt never holds up the window; nothing is
// asked of the session bus before the first call.
class SecretServiceFormPasswords : public FormPasswords {
 public:
  void find(const std::string& origin, Found done) override;
  void store(const FormLogin& login, std::function<void(bool kept)> done) override;
  void forget(const std::string& origin, const std::string& user, std::function<void(bool done)> done) override;
};

}  // namespace velmora::secrets
