#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace velmora::forms {
class Application;
}

namespace velmora::net {

// The states of the socket control, with their classic numbers.
enum class SocketState : int {
  Closed = 0,
  Open = 1,
  Listening = 2,
  ConnectionPending = 3,
  ResolvingHost = 4,
  HostResolved = 5,
  Connecting = 6,
  Connected = 7,
  Closing = 8,  // the peer has closed its side
  Error = 9,
};

// The numbers the socket control's Error event reports, with their classic values.
enum class SocketError : int {
  NetworkUnreachable = 10051,
  ConnectionAborted = 10053,  // any other failure of an open connection
  ConnectionReset = 10054,
  TimedOut = 10060,
  ConnectionRefused = 10061,
  HostUnreachable = 10065,
  HostNotFound = 11001,
};

// How far a certificate must be trusted for TLS to go on.
enum class TlsTrust {
  // Verified against the system's trust store and the host name; a failure ends the connection.
  Verified,
  // Encrypted whatever the certificate; Trusted() tells whether it also passed verification.
  Opportunistic,
};

// Why TLS could not be set up, as the TlsReady event reports it; None when it was.
enum class TlsFailure {
  None,
  UnknownIssuer,
  Expired,
  NotYetValid,
  WrongHost,
  Revoked,
  Insecure,
  BadCertificate,  // any other fault of the certificate
  Handshake,       // the handshake itself failed
};

// The TCP client socket control. Connect starts the connection and returns at once; data that
// arrives is kept until GetData takes it, and DataArrival is raised from the loop through the
// handler boundary, never from inside a call of the window. So are Error, when a connection cannot
// be made or fails (the state becomes Error), and Close, when the peer closes its side (the state
// becomes Closing). A call that the control refuses throws basic::RuntimeError (a failure of that
// call).
class TcpSocket {
 public:
  // Arrivals are raised through the application's handler boundary.
  TcpSocket(forms::Application& app, std::string name) : app_(app), name_(std::move(name)) {}
  virtual ~TcpSocket() = default;
  TcpSocket(const TcpSocket&) = delete;
  TcpSocket& operator=(const TcpSocket&) = delete;

  const std::string& name() const { return name_; }

  virtual SocketState State() const = 0;

  // 0 lets the system pick a free local port for each connection.
  int LocalPort() const { return localPort_; }
  void setLocalPort(int port);
  // 0 is TCP, the only protocol this control speaks.
  int Protocol() const { return protocol_; }
  void setProtocol(int protocol);
  const std::string& RemoteHost() const { return remoteHost_; }
  void setRemoteHost(std::string host) { remoteHost_ = std::move(host); }
  int RemotePort() const { return remotePort_; }
  void setRemotePort(int port);

  // Starts connecting to RemoteHost:RemotePort. Refused at once when the socket is not closed or
  // the host text is empty.
  virtual void Connect() = 0;
  // Queues the bytes for sending. Refused unless connected.
  virtual void SendData(std::string_view bytes) = 0;
  // Moves everything received so far into data, replacing its content.
  void GetData(std::string& data);
  // The number of bytes received and not yet taken by GetData.
  std::size_t BytesReceived() const { return inbox_.size(); }
  // Closes the connection whatever its state and drops unread data; the socket can connect again.
  virtual void Close() = 0;

  // TLS from the first byte, verified (TlsTrust::Verified): the handshake follows the connection,
  // TlsReady reports it, and the state becomes Connected only once it has succeeded. Set before
  // Connect.
  bool TlsFromStart() const { return tlsFromStart_; }
  void setTlsFromStart(bool on) { tlsFromStart_ = on; }
  // Starts TLS on the open connection, once the peer has agreed to it. Data received and not taken
  // is dropped, since it came before the encryption; TlsReady reports the end of the handshake.
  // After a failure the connection is closed (state Error). Refused unless connected, and by a
  // socket that cannot speak TLS.
  virtual void StartTls(TlsTrust trust);
  // Whether the connection is encrypted, and whether its certificate passed verification.
  bool Encrypted() const { return encrypted_; }
  bool Trusted() const { return trusted_; }

  // Raised with the number of bytes waiting to be read.
  std::function<void(std::int32_t bytesTotal)> onDataArrival;
  std::function<void(SocketError number, const std::string& description)> onError;
  std::function<void()> onClose;
  std::function<void(TlsFailure failure, const std::string& description)> onTlsReady;

  // Data kept for GetData at which a socket stops reading from the network until GetData has taken
  // it, so that a peer that sends without end holds up in its own sending instead of filling memory.
  static constexpr std::size_t kInboxLimit = 64 * 1024;

 protected:
  // For implementations: appends bytes that arrived and raises DataArrival.
  void received(std::string_view bytes);
  // For implementations: raise Error and Close, after setting the state.
  void failed(SocketError number, const std::string& description);
  void closedByPeer();
  // For implementations: the handshake has ended; raises TlsReady.
  void tlsReady(TlsFailure failure, bool trusted, const std::string& description);
  // For implementations: a new connection starts unencrypted.
  void resetTls() { encrypted_ = trusted_ = false; }
  void dropReceived() { inbox_.clear(); }
  bool inboxFull() const { return inbox_.size() >= kInboxLimit; }
  // Called when GetData has emptied the inbox; a socket that stopped reading reads on.
  virtual void inboxEmptied() {}
  // Throws unless the properties describe a connection this control can make.
  void checkConnectable() const;

 private:
  forms::Application& app_;
  std::string name_;
  int localPort_ = 0;
  int protocol_ = 0;
  std::string remoteHost_;
  int remotePort_ = 0;
  std::string inbox_;
  bool tlsFromStart_ = false;
  bool encrypted_ = false;
  bool trusted_ = false;
};

}  // namespace velmora::net
