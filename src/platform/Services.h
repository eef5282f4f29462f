#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/forms/Form.h"
#include "platform/html/HtmlView.h"
#include "platform/net/TcpSocket.h"
#include "platform/registry/Registry.h"
#include "platform/shell/Shell.h"
#include "platform/sound/SoundPlayer.h"

namespace velmora {

// The platform components that windows own or call, made by main.cpp from the real ones and by
// tests from fakes.
struct Services {
  std::function<std::unique_ptr<html::HtmlView>(forms::Form& form, const std::string& name)> makeHtmlView;
  std::function<std::unique_ptr<sound::SoundPlayer>()> makeSoundPlayer;
  std::function<std::unique_ptr<net::TcpSocket>(const std::string& name)> makeTcpSocket;
  registry::Registry* registry = nullptr;
  shell::Shell* shell = nullptr;
};

}  // namespace velmora
