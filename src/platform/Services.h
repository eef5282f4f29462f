#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/forms/Form.h"
#include "platform/html/HtmlView.h"
#include "platform/net/TcpSocket.h"
#include "platform/registry/Registry.h"
#include "platform/secrets/PasswordStore.h"
#include "platform/shell/Shell.h"
#include "platform/sound/SoundPlayer.h"

namespace velmora {

// The platform components that windows own or call, made by main.cpp from the real ones and by
// tests from fakes. The registry and the shell belong to whoever makes the bundle and must outlive
// every window that uses it; the factories make components that the window owns.
struct Services {
  Services(registry::Registry& registry, shell::Shell& shell) : registry(registry), shell(shell) {}

  std::function<std::unique_ptr<html::HtmlView>(forms::Form& form, const std::string& name)> makeHtmlView;
  std::function<std::unique_ptr<sound::SoundPlayer>()> makeSoundPlayer;
  std::function<std::unique_ptr<net::TcpSocket>(const std::string& name)> makeTcpSocket;
  registry::Registry& registry;
  shell::Shell& shell;
  // The mail passwords of the run and the desktop's keyring; none gives each mail window a store of
  // its own without a keyring.
  secrets::PasswordStore* passwords = nullptr;
};

}  // namespace velmora
