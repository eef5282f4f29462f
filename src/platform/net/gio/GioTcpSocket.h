#pragma once

#include <memory>

#include "platform/net/TcpSocket.h"

struct _GError;

namespace velmora::net {

// The socket control on GIO: connects, reads and writes asynchronously on the default GLib main
// context, the loop that the whole program runs on. No threads of its own. TLS is GIO's
// GTlsClientConnection, verified against the system's trust store, or against the certificates of
// the file that SSL_CERT_FILE names, the variable that OpenSSL and the tools built on it read.
class GioTcpSocket : public TcpSocket {
 public:
  GioTcpSocket(forms::Application& app, std::string name);
  ~GioTcpSocket() override;

  SocketState State() const override { return state_; }
  void Connect() override;
  void SendData(std::string_view bytes) override;
  void Close() override;
  void StartTls(TlsTrust trust) override;

  // What GIO's error of a connection becomes in the Error event.
  static SocketError errorNumber(const ::_GError* error);

  // One connection attempt and its life; defined in the .cpp, public only for its callbacks.
  struct Connection;

 private:
  friend struct Connection;
  void inboxEmptied() override;
  SocketState state_ = SocketState::Closed;
  std::shared_ptr<Connection> connection_;
};

}  // namespace velmora::net
