#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/forms/EventLoop.h"
#include "platform/net/TcpSocket.h"

namespace velmora::net {

// A stand-in for the socket in unit tests. The test plays the server: it decides when a connection
// is accepted or refused and what arrives when; arrivals are raised from the loop, as on the real
// socket. Everything the client does is recorded.
class ScriptedTcpSocket : public TcpSocket {
 public:
  // Runs on the application's loop.
  ScriptedTcpSocket(forms::Application& app, std::string name);
  ~ScriptedTcpSocket() override;

  SocketState State() const override { return state_; }
  void Connect() override;
  void SendData(std::string_view bytes) override;
  void Close() override;
  // The handshake ends from the loop: with a certificateFault it fails when verified, and is
  // encrypted but untrusted when opportunistic.
  void StartTls(TlsTrust trust) override;

  // --- the server's side ---
  // What is wrong with the server's certificate; None for one that passes verification.
  TlsFailure certificateFault = TlsFailure::None;
  std::vector<TlsTrust> tlsStarts;  // each StartTls, and TLS from the start as Verified
  // Called when the client connects, and with each text the client sends.
  std::function<void()> onConnect;
  std::function<void(const std::string& bytes)> onSent;
  // Whether Connect completes by itself at once (else accept() or fail() does).
  bool acceptAutomatically = true;
  void accept();
  // The connection fails: the state becomes Error at once, and Error is raised from the loop.
  void fail(SocketError number);
  // Delivers bytes from the loop, after delayMs of loop time (0: as soon as the loop runs).
  void deliver(std::string bytes, int delayMs = 0);
  // The peer closes its side after delayMs of loop time: Close is raised from the loop, after the
  // deliveries of the same moment that were scheduled before it.
  void hangUp(int delayMs = 0);
  // Arrivals scheduled and not raised yet. A client that sends while one is owed has not waited
  // for the server's reply.
  int pendingDeliveries() const { return pending_; }

  std::vector<std::string> sends;      // each SendData text, in order
  std::vector<std::string> connects;   // "host:port" of each Connect
  int closes = 0;
  std::string sentBytes() const;

 private:
  forms::EventLoop& loop_;
  SocketState state_ = SocketState::Closed;
  // Events belong to one connection; a Close makes those still pending vanish.
  unsigned generation_ = 0;
  int pending_ = 0;
  std::vector<forms::EventLoop::TimerId> timers_;
  // Runs the event from the loop after delayMs of loop time, unless the socket is gone by then.
  void later(int delayMs, std::function<void(ScriptedTcpSocket&)> event);
  // Whether the handshake succeeds; raises TlsReady from the loop, then runs next if it did.
  bool handshake(TlsTrust trust, std::function<void(ScriptedTcpSocket&)> next);
  // Posted arrivals cannot be taken back from the loop; they find this cleared once the socket is gone.
  std::shared_ptr<ScriptedTcpSocket*> self_;
};

}  // namespace velmora::net
