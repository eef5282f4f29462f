#pragma once

// The mail window headless: the manual loop (virtual time), a toolkit that only records what is
// drawn at once, a scripted socket, and a scripted SMTP server that plays the other side through it
// and notes every command that the client sends before the reply to the one before has arrived.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "mail/mailfenster.h"
#include "platform/forms/Application.h"
#include "platform/forms/FormInstance.h"
#include "platform/forms/ManualLoop.h"
#include "platform/net/ScriptedTcpSocket.h"
#include "platform/registry/MemoryStore.h"
#include "platform/shell/RecordingShell.h"

namespace velmora::mail::test {

// Records the texts of labels that are repainted at once.
class RecordingToolkit : public forms::Toolkit {
 public:
  std::vector<std::string> repaints;  // "Label7: text"

  std::unique_ptr<forms::FormPeer> createFormPeer(forms::Form&) override {
    return std::make_unique<FormPeer>(*this);
  }
  void messageBox(const std::string&, const std::string&) override {}
  int choiceBox(const std::string&, const std::string&, const std::vector<std::string>&, int d) override { return d; }
  int screenWidthPixels() override { return 1024; }
  int screenHeightPixels() override { return 768; }

 private:
  class ControlPeer : public forms::ControlPeer {
   public:
    ControlPeer(RecordingToolkit& tk, forms::Control& c) : tk_(tk), c_(c) {}
    void sync(forms::Property) override {}
    void repaintNow() override {
      if (c_.kind() == forms::ControlKind::Label)
        tk_.repaints.push_back(c_.name() + ": " + static_cast<forms::Label&>(c_).Caption());
    }

   private:
    RecordingToolkit& tk_;
    forms::Control& c_;
  };
  class FormPeer : public forms::FormPeer {
   public:
    explicit FormPeer(RecordingToolkit& tk) : tk_(tk) {}
    std::unique_ptr<forms::ControlPeer> createControlPeer(forms::Control& c) override {
      return std::make_unique<ControlPeer>(tk_, c);
    }
    void sync(forms::Property) override {}
    void destroy() override {}

   private:
    RecordingToolkit& tk_;
  };
};

// The scripted socket, telling the test when it is closed and when it goes away with its window.
class ObservedSocket : public net::ScriptedTcpSocket {
 public:
  using ScriptedTcpSocket::ScriptedTcpSocket;
  ~ObservedSocket() override {
    if (onDestroyed) onDestroyed();
  }
  void Close() override {
    ScriptedTcpSocket::Close();
    if (onClosed) onClosed();
  }
  std::function<void()> onClosed;
  std::function<void()> onDestroyed;
};

// One step of the server: the text the client's send must begin with ("" for the greeting), the
// blocks that answer it (each arrives on its own, 10 ms apart) and the delay before the first;
// then, if asked, the server closes the connection, or the connection fails.
struct Exchange {
  Exchange(std::string expect, std::vector<std::string> reply, int delayMs = 0)
      : expect(std::move(expect)), reply(std::move(reply)), delayMs(delayMs) {}
  Exchange thenHangUp() const {
    Exchange e = *this;
    e.hangUp = true;
    return e;
  }
  Exchange thenFail(net::SocketError number) const {
    Exchange e = *this;
    e.failure = number;
    return e;
  }

  std::string expect;
  std::vector<std::string> reply;
  int delayMs = 0;
  bool hangUp = false;
  std::optional<net::SocketError> failure;
};

inline std::vector<Exchange> standardDialogue() {
  return {
      {"", {"220 mx.example.org ready\r\n"}},
      {"EHLO velmora.invalid\r\n", {"250 mx.example.org\r\n"}},
      {"mail from: ", {"250 sender ok\r\n"}},
      {"rcpt to: ", {"250 recipient ok\r\n"}},
      {"data\r\n", {"354 go ahead\r\n"}},
      {"From: ", {"250 queued\r\n"}},
      {"quit\r\n", {"221 bye\r\n"}},
  };
}

class ScriptedServer {
 public:
  std::vector<Exchange> script;
  std::vector<std::string> faults;
  // Called with each text the client sends, before the server answers it.
  std::function<void(const std::string&)> onCommand;

  // Plays the script from its start on this socket.
  void attach(net::ScriptedTcpSocket& socket) {
    socket_ = &socket;
    next_ = 0;
    socket.onConnect = [this] { answer(""); };
    socket.onSent = [this](const std::string& text) {
      if (socket_->pendingDeliveries() > 0) faults.push_back("sent before the reply: " + text);
      if (onCommand) onCommand(text);
      answer(text);
    };
  }

 private:
  void answer(const std::string& text) {
    if (next_ >= script.size()) {
      faults.push_back("nothing scripted for: " + text);
      return;
    }
    const Exchange& ex = script[next_++];
    if (text.compare(0, ex.expect.size(), ex.expect) != 0) faults.push_back("expected " + ex.expect + ", got " + text);
    int at = ex.delayMs;
    for (const auto& block : ex.reply) {
      socket_->deliver(block, at);
      at += 10;
    }
    if (ex.hangUp) socket_->hangUp(at);
    if (ex.failure) socket_->fail(*ex.failure);
  }
  net::ScriptedTcpSocket* socket_ = nullptr;
  std::size_t next_ = 0;
};

class MailWindowTest : public ::testing::Test {
 protected:
  MailWindowTest() {
    app.setMessageBoxHandler([this](const std::string& t, const std::string& m) { messageBoxes.push_back(t + "|" + m); });
    app.setExitHandler([this] { ++endCalls; });
    server.script = standardDialogue();
    services.makeTcpSocket = [this](forms::Form&, const std::string& name) {
      auto s = std::make_unique<ObservedSocket>(app, name);
      sockets.push_back(s.get());
      return s;
    };
  }

  // Shows the window and lets the server play the other side of its socket.
  mailfenster& open() {
    mailfenster& w = mail.get();
    w.Show();
    server.attach(*sockets.back());
    return w;
  }
  ObservedSocket& socket() { return *sockets.back(); }
  // Runs the callback once, after ms of loop time.
  void at(int ms, std::function<void()> fn) {
    auto id = std::make_shared<forms::EventLoop::TimerId>();
    *id = loop.startTimer(ms, [this, id, fn = std::move(fn)] {
      loop.stopTimer(*id);
      fn();
    });
  }

  forms::ManualLoop loop;
  RecordingToolkit toolkit;
  forms::Application app{loop, &toolkit};
  std::vector<std::string> messageBoxes;  // "title|text"
  int endCalls = 0;
  // The mail window uses neither the registry nor the shell.
  registry::Registry registry{std::make_shared<registry::MemoryStore>()};
  shell::RecordingShell shell;
  Services services{registry, shell};
  std::vector<ObservedSocket*> sockets;
  ScriptedServer server;
  forms::FormInstance<mailfenster> mail{app, [this] { return std::make_unique<mailfenster>(app, services); }};
};

}  // namespace velmora::mail::test
