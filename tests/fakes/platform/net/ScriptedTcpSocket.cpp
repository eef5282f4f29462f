/*
 * Plays the server side of a TCP connection for tests. Every event goes through later, which posts
 * it to the loop or starts a one-shot timer. It reaches the socket through self_, a shared pointer
 * the destructor clears, so events that outlive the socket do nothing. Each event captures
 * generation_ when scheduled, and Close increments it, so events from before a close are dropped.
 */
#include "platform/net/ScriptedTcpSocket.h"

#include "platform/basic/RuntimeError.h"
#include "platform/forms/Application.h"

namespace velmora::net {

ScriptedTcpSocket::ScriptedTcpSocket(forms::Application& app, std::string name)
    : TcpSocket(app, std::move(name)), loop_(app.loop()), self_(std::make_shared<ScriptedTcpSocket*>(this)) {}

ScriptedTcpSocket::~ScriptedTcpSocket() {
  *self_ = nullptr;
  for (auto id : timers_) loop_.stopTimer(id);
}

void ScriptedTcpSocket::Connect() {
  checkConnectable();
  connects.push_back(RemoteHost() + ":" + std::to_string(RemotePort()));
  state_ = SocketState::Connecting;
  // With acceptAutomatically off, the state stays Connecting until the test calls accept or fail.
  if (acceptAutomatically) accept();
}

void ScriptedTcpSocket::accept() {
  resetTls();
  if (TlsFromStart()) {
    state_ = SocketState::Connected;
    // onConnect runs only after TlsReady has been raised with success, and only if the connection
    // was not closed meanwhile.
    handshake(TlsTrust::Verified, [](ScriptedTcpSocket& s) {
      if (s.onConnect) s.onConnect();
    });
    return;
  }
  state_ = SocketState::Connected;
  if (onConnect) onConnect();
}

void ScriptedTcpSocket::StartTls(TlsTrust trust) {
  if (state_ != SocketState::Connected || Encrypted()) throw basic::RuntimeError("wrong protocol or connection state");
  dropReceived();
  handshake(trust, nullptr);
}

bool ScriptedTcpSocket::handshake(TlsTrust trust, std::function<void(ScriptedTcpSocket&)> next) {
  tlsStarts.push_back(trust);
  // Only a Verified handshake fails on a certificate fault; an opportunistic one succeeds but
  // reports untrusted to tlsReady.
  const bool fails = certificateFault != TlsFailure::None && trust == TlsTrust::Verified;
  if (fails) state_ = SocketState::Error;
  later(0, [fails, generation = generation_, next = std::move(next)](ScriptedTcpSocket& s) {
    if (generation != s.generation_) return;
    s.tlsReady(fails ? s.certificateFault : TlsFailure::None, s.certificateFault == TlsFailure::None, "scripted");
    // The generation is checked again because the tlsReady handler may have called Close.
    if (!fails && next && generation == s.generation_) next(s);
  });
  return !fails;
}

void ScriptedTcpSocket::fail(SocketError number) {
  state_ = SocketState::Error;
  later(0, [number, generation = generation_](ScriptedTcpSocket& s) {
    if (generation == s.generation_) s.failed(number, "scripted failure");
  });
}

void ScriptedTcpSocket::hangUp(int delayMs) {
  later(delayMs, [generation = generation_](ScriptedTcpSocket& s) {
    // A hang-up scheduled before a Close, or reaching a socket not Connected, does nothing.
    if (generation != s.generation_ || s.state_ != SocketState::Connected) return;
    s.state_ = SocketState::Closing;
    s.closedByPeer();
  });
}

void ScriptedTcpSocket::SendData(std::string_view bytes) {
  // Sending while Connecting or after Close throws and is not recorded.
  if (state_ != SocketState::Connected) throw basic::RuntimeError("wrong protocol or connection state");
  sends.emplace_back(bytes);
  if (onSent) onSent(sends.back());
}

void ScriptedTcpSocket::Close() {
  ++closes;
  ++generation_;
  state_ = SocketState::Closed;
  dropReceived();
}

std::string ScriptedTcpSocket::sentBytes() const {
  std::string all;
  for (const auto& s : sends) all += s;
  return all;
}

void ScriptedTcpSocket::deliver(std::string bytes, int delayMs) {
  ++pending_;
  // Arrivals belong to one connection; after a Close they only settle the count of what is owed.
  later(delayMs, [bytes = std::move(bytes), generation = generation_](ScriptedTcpSocket& s) {
    // The count drops even for a dropped arrival, so pendingDeliveries returns to 0.
    --s.pending_;
    if (generation == s.generation_ && s.state_ == SocketState::Connected) s.received(bytes);
  });
}

void ScriptedTcpSocket::later(int delayMs, std::function<void(ScriptedTcpSocket&)> event) {
  auto task = [self = self_, event = std::move(event)] {
    if (ScriptedTcpSocket* s = *self) event(*s);
  };
  if (delayMs <= 0) {
    loop_.post(std::move(task));
    return;
  }
  // A one-shot timer: it stops itself before the event is raised.
  auto id = std::make_shared<forms::EventLoop::TimerId>(0);
  *id = loop_.startTimer(delayMs, [this, id, task = std::move(task)]() mutable {
    loop_.stopTimer(*id);
    std::erase(timers_, *id);
    // The task is moved to a local first, so it runs independently of the callback object after
    // the stopTimer above.
    auto keep = std::move(task);
    keep();
  });
  // The destructor stops every timer still listed; a fired timer has already removed itself.
  timers_.push_back(*id);
}

}  // namespace velmora::net
