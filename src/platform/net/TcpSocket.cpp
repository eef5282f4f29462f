/*
 * Holds what every socket implementation shares: setters that throw on values out of range, the
 * inbox that received bytes collect in until GetData takes them, and the helpers that raise each
 * event through the application's handler boundary under the socket's name.
 */
#include "platform/net/TcpSocket.h"

#include <limits>

#include "platform/basic/RuntimeError.h"
#include "platform/forms/Application.h"

namespace velmora::net {

void TcpSocket::setLocalPort(int port) {
  if (port < 0 || port > 65535) throw basic::RuntimeError("invalid property value: local port");
  localPort_ = port;
}

void TcpSocket::setProtocol(int protocol) {
  if (protocol != 0) throw basic::RuntimeError("invalid property value: only TCP is supported");
  protocol_ = protocol;
}

void TcpSocket::setRemotePort(int port) {
  if (port < 0 || port > 65535) throw basic::RuntimeError("invalid property value: remote port");
  remotePort_ = port;
}

void TcpSocket::GetData(std::string& data) {
  // A moved-from string has no specified content, so it is cleared after the move; inboxEmptied
  // then lets an implementation that stopped reading read on.
  data = std::move(inbox_);
  inbox_.clear();
  inboxEmptied();
}

void TcpSocket::checkConnectable() const {
  if (State() != SocketState::Closed) throw basic::RuntimeError("wrong protocol or connection state");
  if (remoteHost_.empty()) throw basic::RuntimeError("invalid argument: no remote host");
  if (remotePort_ == 0) throw basic::RuntimeError("invalid argument: no remote port");
  // Binding a chosen local port is not something the system ever asks for.
  if (localPort_ != 0) throw basic::RuntimeError("invalid property value: fixed local ports are not supported");
}

void TcpSocket::received(std::string_view bytes) {
  if (bytes.empty()) return;
  inbox_.append(bytes);
  // Bytes are kept even with no handler set, so GetData still returns them.
  if (!onDataArrival) return;
  // The event carries a 32-bit count, so an inbox beyond that range reports the largest value
  // instead of a wrapped one.
  const auto total = static_cast<std::int32_t>(
      inbox_.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())
          ? std::numeric_limits<std::int32_t>::max()
          : inbox_.size());
  // The handler is named from the socket and the event, as in "Sock1_DataArrival".
  app_.runHandler(name_ + "_DataArrival", [&] { onDataArrival(total); });
}

}  // namespace velmora::net

namespace velmora::net {

void TcpSocket::failed(SocketError number, const std::string& description) {
  if (onError) app_.runHandler(name_ + "_Error", [&] { onError(number, description); });
}

void TcpSocket::StartTls(TlsTrust /*trust*/) { throw basic::RuntimeError("TLS is not supported by this socket"); }

void TcpSocket::tlsReady(TlsFailure failure, bool trusted, const std::string& description) {
  encrypted_ = failure == TlsFailure::None;
  // Trusted can be true only after a successful handshake, so a failure clears both flags.
  trusted_ = encrypted_ && trusted;
  if (onTlsReady) app_.runHandler(name_ + "_TlsReady", [&] { onTlsReady(failure, description); });
}

void TcpSocket::closedByPeer() {
  if (onClose) app_.runHandler(name_ + "_Close", [&] { onClose(); });
}

}  // namespace velmora::net
