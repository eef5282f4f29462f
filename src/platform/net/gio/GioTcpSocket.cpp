#include "platform/net/gio/GioTcpSocket.h"

#include "platform/forms/Application.h"

#include <gio/gio.h>
#include <netinet/in.h>
#include <netinet/tcp.h>

#include <cstdlib>
#include <deque>
#include <optional>
#include <string>

#include "platform/basic/RuntimeError.h"
#include "platform/log/Log.h"

namespace velmora::net {

// Everything that the asynchronous calls of one connection touch. Each pending call holds a strong
// reference, so the callbacks that GIO delivers after a Close (with a cancelled error) still find
// it; they find owner cleared and do nothing.
struct GioTcpSocket::Connection {
  GioTcpSocket* owner = nullptr;
  GCancellable* cancellable = g_cancellable_new();
  GSocketClient* client = g_socket_client_new();
  GSocketConnection* connection = nullptr;
  // What is read and written: the connection itself, or the TLS connection over it.
  GIOStream* stream = nullptr;
  // Reads have their own, so that a STARTTLS can take the connection back from a pending read.
  GCancellable* readCancellable = nullptr;
  std::deque<std::string> outbox;  // the front is being written
  bool writing = false;
  bool reading = false;
  // A TLS handshake asked for and not begun, or under way.
  std::optional<TlsTrust> upgrade;
  bool handshaking = false;
  GTlsCertificateFlags certificateErrors = static_cast<GTlsCertificateFlags>(0);
  char readBuffer[16384];

  ~Connection() {
    if (stream) g_object_unref(stream);
    if (connection) g_object_unref(connection);
    if (readCancellable) g_object_unref(readCancellable);
    g_object_unref(client);
    g_object_unref(cancellable);
  }

  static void connected(GObject* source, GAsyncResult* result, gpointer data);
  static void wrote(GObject* source, GAsyncResult* result, gpointer data);
  static void read(GObject* source, GAsyncResult* result, gpointer data);
  static void handshaken(GObject* source, GAsyncResult* result, gpointer data);
  static gboolean acceptCertificate(GTlsConnection* tls, GTlsCertificate* certificate, GTlsCertificateFlags errors,
                                    gpointer data);
  void startReading(const std::shared_ptr<Connection>& self);
  void startWriting(const std::shared_ptr<Connection>& self);
  // Begins the handshake asked for once no read or write holds the plain connection.
  void handshakeWhenIdle(const std::shared_ptr<Connection>& self);
  void tlsFailed(TlsFailure failure, const std::string& description);
  void failed(GError* error);
};

namespace {

// The certificates that SSL_CERT_FILE names, read once; none when it is not set. A file that cannot
// be read fails every verification rather than falling back on other certificates.
struct TrustStore {
  GTlsDatabase* database = nullptr;
  std::string problem;
};

const TrustStore& trustStore() {
  static const TrustStore store = [] {
    TrustStore t;
    const char* file = std::getenv("SSL_CERT_FILE");
    if (file == nullptr || *file == '\0') return t;
    GError* error = nullptr;
    t.database = g_tls_file_database_new(file, &error);
    if (t.database == nullptr) {
      t.problem = std::string("SSL_CERT_FILE: ") + (error ? error->message : file);
      if (error) g_error_free(error);
    }
    return t;
  }();
  return store;
}

// The most telling reason among the faults of a certificate.
TlsFailure certificateFailure(GTlsCertificateFlags errors) {
  if (errors & G_TLS_CERTIFICATE_UNKNOWN_CA) return TlsFailure::UnknownIssuer;
  if (errors & G_TLS_CERTIFICATE_EXPIRED) return TlsFailure::Expired;
  if (errors & G_TLS_CERTIFICATE_NOT_ACTIVATED) return TlsFailure::NotYetValid;
  if (errors & G_TLS_CERTIFICATE_BAD_IDENTITY) return TlsFailure::WrongHost;
  if (errors & G_TLS_CERTIFICATE_REVOKED) return TlsFailure::Revoked;
  if (errors & G_TLS_CERTIFICATE_INSECURE) return TlsFailure::Insecure;
  return TlsFailure::BadCertificate;
}

}  // namespace

SocketError GioTcpSocket::errorNumber(const GError* error) {
  if (error == nullptr) return SocketError::ConnectionAborted;
  if (error->domain == G_RESOLVER_ERROR) return SocketError::HostNotFound;
  if (error->domain != G_IO_ERROR) return SocketError::ConnectionAborted;
  switch (error->code) {
    case G_IO_ERROR_CONNECTION_REFUSED: return SocketError::ConnectionRefused;
    case G_IO_ERROR_HOST_NOT_FOUND: return SocketError::HostNotFound;
    case G_IO_ERROR_HOST_UNREACHABLE: return SocketError::HostUnreachable;
    case G_IO_ERROR_NETWORK_UNREACHABLE: return SocketError::NetworkUnreachable;
    case G_IO_ERROR_TIMED_OUT: return SocketError::TimedOut;
    // The same number as G_IO_ERROR_BROKEN_PIPE: a reset or a write to a closed connection.
    case G_IO_ERROR_CONNECTION_CLOSED: return SocketError::ConnectionReset;
    default: return SocketError::ConnectionAborted;
  }
}

namespace {

using Ref = std::shared_ptr<GioTcpSocket::Connection>;

// A strong reference handed through GIO's user data pointer.
gpointer hold(const Ref& c) { return new Ref(c); }
Ref release(gpointer data) {
  Ref* p = static_cast<Ref*>(data);
  Ref c = std::move(*p);
  delete p;
  return c;
}

}  // namespace

GioTcpSocket::GioTcpSocket(forms::Application& app, std::string name) : TcpSocket(app, std::move(name)) {}

GioTcpSocket::~GioTcpSocket() { Close(); }

void GioTcpSocket::Connect() {
  checkConnectable();
  auto c = std::make_shared<Connection>();
  c->owner = this;
  // A mail client speaks to its server directly, never through the desktop's proxy settings.
  g_socket_client_set_enable_proxy(c->client, FALSE);
  GSocketConnectable* address = g_network_address_new(RemoteHost().c_str(), static_cast<guint16>(RemotePort()));
  connection_ = c;
  resetTls();
  if (TlsFromStart()) c->upgrade = TlsTrust::Verified;
  state_ = SocketState::Connecting;
  g_socket_client_connect_async(c->client, address, c->cancellable, &Connection::connected, hold(c));
  g_object_unref(address);
}

void GioTcpSocket::SendData(std::string_view bytes) {
  if (state_ != SocketState::Connected || !connection_)
    throw basic::RuntimeError("wrong protocol or connection state");
  if (bytes.empty()) return;
  connection_->outbox.emplace_back(bytes);
  if (!connection_->writing) connection_->startWriting(connection_);
}

void GioTcpSocket::StartTls(TlsTrust trust) {
  if (state_ != SocketState::Connected || !connection_ || connection_->upgrade || Encrypted())
    throw basic::RuntimeError("wrong protocol or connection state");
  dropReceived();
  connection_->upgrade = trust;
  state_ = SocketState::Connecting;
  if (connection_->reading) g_cancellable_cancel(connection_->readCancellable);
  connection_->handshakeWhenIdle(connection_);
}

void GioTcpSocket::Close() {
  if (connection_) {
    connection_->owner = nullptr;
    g_cancellable_cancel(connection_->cancellable);
    if (connection_->readCancellable) g_cancellable_cancel(connection_->readCancellable);
    if (connection_->connection) g_io_stream_close(G_IO_STREAM(connection_->connection), nullptr, nullptr);
    connection_.reset();
  }
  state_ = SocketState::Closed;
  dropReceived();
}

void GioTcpSocket::Connection::connected(GObject* source, GAsyncResult* result, gpointer data) {
  Ref self = release(data);
  GError* error = nullptr;
  GSocketConnection* conn = g_socket_client_connect_finish(G_SOCKET_CLIENT(source), result, &error);
  if (!self->owner) {
    if (conn) g_object_unref(conn);
    if (error) g_error_free(error);
    return;
  }
  if (!conn) {
    self->failed(error);
    return;
  }
  self->connection = conn;
  self->stream = G_IO_STREAM(g_object_ref(conn));
  // Commands are small and each waits for its reply; sending them at once matters more than
  // filling packets.
  g_socket_set_option(g_socket_connection_get_socket(conn), IPPROTO_TCP, TCP_NODELAY, 1, nullptr);
  if (self->upgrade) {
    self->handshakeWhenIdle(self);
    return;
  }
  self->owner->state_ = SocketState::Connected;
  self->startReading(self);
}

void GioTcpSocket::Connection::handshakeWhenIdle(const Ref& self) {
  if (!upgrade || handshaking || reading || writing) return;
  handshaking = true;
  const TrustStore& trust = trustStore();
  if (!trust.problem.empty()) return tlsFailed(TlsFailure::Handshake, trust.problem);
  GSocketConnectable* identity =
      g_network_address_new(owner->RemoteHost().c_str(), static_cast<guint16>(owner->RemotePort()));
  GError* error = nullptr;
  GIOStream* tls = g_tls_client_connection_new(stream, identity, &error);
  g_object_unref(identity);
  if (tls == nullptr) {
    const std::string description = error ? error->message : "TLS is not available";
    if (error) g_error_free(error);
    return tlsFailed(TlsFailure::Handshake, description);
  }
  if (trust.database) g_tls_connection_set_database(G_TLS_CONNECTION(tls), trust.database);
  // The connection outlives the handshake, and with it this pointer.
  g_signal_connect(tls, "accept-certificate", G_CALLBACK(&Connection::acceptCertificate), this);
  g_object_unref(stream);
  stream = tls;
  g_tls_connection_handshake_async(G_TLS_CONNECTION(tls), G_PRIORITY_DEFAULT, cancellable, &Connection::handshaken,
                                   hold(self));
}

gboolean GioTcpSocket::Connection::acceptCertificate(GTlsConnection* /*tls*/, GTlsCertificate* /*certificate*/,
                                                     GTlsCertificateFlags errors, gpointer data) {
  auto* self = static_cast<Connection*>(data);
  self->certificateErrors = errors;
  return self->upgrade == TlsTrust::Opportunistic ? TRUE : FALSE;
}

void GioTcpSocket::Connection::handshaken(GObject* source, GAsyncResult* result, gpointer data) {
  Ref self = release(data);
  GError* error = nullptr;
  const gboolean ok = g_tls_connection_handshake_finish(G_TLS_CONNECTION(source), result, &error);
  self->handshaking = false;
  if (!self->owner) {
    if (error) g_error_free(error);
    return;
  }
  if (!ok) {
    const std::string description = error ? error->message : "TLS handshake failed";
    if (error) g_error_free(error);
    return self->tlsFailed(self->certificateErrors ? certificateFailure(self->certificateErrors) : TlsFailure::Handshake,
                           description);
  }
  self->upgrade.reset();
  const bool trusted = self->certificateErrors == 0;
  if (!trusted)
    log::message(self->owner->name() + ": " + self->owner->RemoteHost() +
                 ": encrypted with a certificate that failed verification");
  self->owner->state_ = SocketState::Connected;
  self->startReading(self);
  self->owner->tlsReady(TlsFailure::None, trusted, "");
}

void GioTcpSocket::Connection::tlsFailed(TlsFailure failure, const std::string& description) {
  log::message(owner->name() + ": " + owner->RemoteHost() + ":" + std::to_string(owner->RemotePort()) +
               ": TLS: " + description);
  GioTcpSocket* socket = owner;
  upgrade.reset();
  socket->state_ = SocketState::Error;
  socket->tlsReady(failure, false, description);
}

void GioTcpSocket::inboxEmptied() {
  if (connection_ && connection_->stream && !connection_->reading && state_ == SocketState::Connected)
    connection_->startReading(connection_);
}

void GioTcpSocket::Connection::startReading(const Ref& self) {
  reading = true;
  if (readCancellable) g_object_unref(readCancellable);
  readCancellable = g_cancellable_new();
  GInputStream* in = g_io_stream_get_input_stream(stream);
  g_input_stream_read_async(in, readBuffer, sizeof readBuffer, G_PRIORITY_DEFAULT, readCancellable,
                            &Connection::read, hold(self));
}

void GioTcpSocket::Connection::read(GObject* source, GAsyncResult* result, gpointer data) {
  Ref self = release(data);
  GError* error = nullptr;
  const gssize n = g_input_stream_read_finish(G_INPUT_STREAM(source), result, &error);
  self->reading = false;
  if (!self->owner) {
    if (error) g_error_free(error);
    return;
  }
  if (self->upgrade) {
    // The read was taken back for the handshake. Bytes that still came in plain after the server
    // agreed to TLS are not the server's to send, and are dropped.
    if (error) g_error_free(error);
    self->handshakeWhenIdle(self);
    return;
  }
  if (n < 0) {
    self->failed(error);
    return;
  }
  if (n == 0) {
    self->owner->state_ = SocketState::Closing;
    self->owner->closedByPeer();
    return;
  }
  // The handler may close the socket or even end the window that owns it; owner tells. Reading
  // goes on once GetData has taken what is kept, when the handler left too much of it.
  self->owner->received(std::string_view(self->readBuffer, static_cast<std::size_t>(n)));
  if (self->owner && !self->reading && !self->upgrade && !self->owner->inboxFull()) self->startReading(self);
}

void GioTcpSocket::Connection::startWriting(const Ref& self) {
  writing = true;
  GOutputStream* out = g_io_stream_get_output_stream(stream);
  const std::string& front = outbox.front();
  g_output_stream_write_all_async(out, front.data(), front.size(), G_PRIORITY_DEFAULT, cancellable,
                                  &Connection::wrote, hold(self));
}

void GioTcpSocket::Connection::wrote(GObject* source, GAsyncResult* result, gpointer data) {
  Ref self = release(data);
  GError* error = nullptr;
  const gboolean ok = g_output_stream_write_all_finish(G_OUTPUT_STREAM(source), result, nullptr, &error);
  self->writing = false;
  if (!self->owner) {
    if (error) g_error_free(error);
    return;
  }
  if (!ok) {
    self->failed(error);
    return;
  }
  self->outbox.pop_front();
  if (!self->outbox.empty())
    self->startWriting(self);
  else
    self->handshakeWhenIdle(self);
}

void GioTcpSocket::Connection::failed(GError* error) {
  const SocketError number = errorNumber(error);
  const std::string description = error ? error->message : "connection failed";
  if (error) g_error_free(error);
  log::message(owner->name() + ": " + owner->RemoteHost() + ":" + std::to_string(owner->RemotePort()) + ": " +
               description);
  owner->state_ = SocketState::Error;
  owner->failed(number, description);
}

}  // namespace velmora::net
