#include "platform/net/ScriptedTcpSocket.h"

#include "platform/basic/RuntimeError.h"

namespace velmora::net {

ScriptedTcpSocket::ScriptedTcpSocket(std::string name, forms::EventLoop& loop)
    : TcpSocket(std::move(name)), loop_(loop), self_(std::make_shared<ScriptedTcpSocket*>(this)) {}

ScriptedTcpSocket::~ScriptedTcpSocket() {
  *self_ = nullptr;
  for (auto id : timers_) loop_.stopTimer(id);
}

void ScriptedTcpSocket::Connect() {
  checkConnectable();
  connects.push_back(RemoteHost() + ":" + std::to_string(RemotePort()));
  state_ = SocketState::Connecting;
  if (acceptAutomatically) accept();
}

void ScriptedTcpSocket::accept() {
  state_ = SocketState::Connected;
  if (onConnect) onConnect();
}

void ScriptedTcpSocket::refuse() { state_ = SocketState::Error; }

void ScriptedTcpSocket::hangUp() {
  if (state_ == SocketState::Connected) state_ = SocketState::Closing;
}

void ScriptedTcpSocket::SendData(std::string_view bytes) {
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
  const unsigned generation = generation_;
  ++pending_;
  auto arrive = [self = self_, generation, bytes = std::move(bytes)] {
    ScriptedTcpSocket* s = *self;
    if (!s) return;
    --s->pending_;
    if (generation == s->generation_ && s->state_ == SocketState::Connected) s->received(bytes);
  };
  if (delayMs <= 0) {
    loop_.post(std::move(arrive));
    return;
  }
  // A one-shot timer: it stops itself before the arrival is raised.
  auto id = std::make_shared<forms::EventLoop::TimerId>(0);
  *id = loop_.startTimer(delayMs, [this, id, arrive = std::move(arrive)]() mutable {
    loop_.stopTimer(*id);
    std::erase(timers_, *id);
    auto keep = std::move(arrive);
    keep();
  });
  timers_.push_back(*id);
}

}  // namespace velmora::net
