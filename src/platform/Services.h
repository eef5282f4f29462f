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

namespace velmora::profile {
class HistoryService;
class SessionStore;
}  // namespace velmora::profile
namespace velmora::html {
class LoginKeeper;
}  // namespace velmora::html

namespace velmora {

// Makes a component that a window owns: given the window and the component's name, it takes the
// rest (the application, the loop) from the window, so that it holds nothing of its maker's.
template <class Component>
using ComponentFactory = std::function<std::unique_ptr<Component>(forms::Form& owner, const std::string& name)>;

// The platform components that windows own or call, made by main.cpp from the real ones and by
// tests from fakes. The registry and the shell belong to whoever makes the bundle and must outlive
// every window that uses it; the factories make components that the window owns.
struct Services {
  Services(registry::Registry& registry, shell::Shell& shell) : registry(registry), shell(shell) {}

  ComponentFactory<html::HtmlView> makeHtmlView;
  ComponentFactory<sound::SoundPlayer> makeSoundPlayer;
  ComponentFactory<net::TcpSocket> makeTcpSocket;
  registry::Registry& registry;
  shell::Shell& shell;
  // The mail passwords of the run and the desktop's keyring; none gives each mail window a store of
  // its own without a keyring.
  secrets::PasswordStore* passwords = nullptr;
  // The pages the user visited, offered in the address box; none in a run that keeps no saved data.
  profile::HistoryService* history = nullptr;
  // Where the page shown is kept for the next run after a crash; none in a run that keeps no saved
  // data or does not hold the profile.
  profile::SessionStore* session = nullptr;
  // The logins of web forms kept in the keyring; none in a run that keeps no saved data.
  html::LoginKeeper* logins = nullptr;
};

}  // namespace velmora
