#include "platform/net/gio/GioTcpSocket.h"

#include "platform/forms/Application.h"

#include <gio/gio.h>
#include <netinet/in.h>
#include <netinet/tcp.h>

#include <deque>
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
  std::deque<std::string> outbox;  // the front is being written
  bool writing = false;
  bool reading = false;
  char readBuffer[16384];

  ~Connection() {
    if (connection) g_object_unref(connection);
    g_object_unref(client);
    g_object_unref(cancellable);
  }

  static void connected(GObject* source, GAsyncResult* result, gpointer data);
  static void wrote(GObject* source, GAsyncResult* result, gpointer data);
  static void read(GObject* source, GAsyncResult* result, gpointer data);
  void startReading(const std::shared_ptr<Connection>& self);
  void startWriting(const std::shared_ptr<Connection>& self);
  void failed(GError* error);
};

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

void GioTcpSocket::Close() {
  if (connection_) {
    connection_->owner = nullptr;
    g_cancellable_cancel(connection_->cancellable);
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
  // Commands are small and each waits for its reply; sending them at once matters more than
  // filling packets.
  g_socket_set_option(g_socket_connection_get_socket(conn), IPPROTO_TCP, TCP_NODELAY, 1, nullptr);
  self->owner->state_ = SocketState::Connected;
  self->startReading(self);
}

void GioTcpSocket::inboxEmptied() {
  if (connection_ && connection_->connection && !connection_->reading && state_ == SocketState::Connected)
    connection_->startReading(connection_);
}

void GioTcpSocket::Connection::startReading(const Ref& self) {
  reading = true;
  GInputStream* in = g_io_stream_get_input_stream(G_IO_STREAM(connection));
  g_input_stream_read_async(in, readBuffer, sizeof readBuffer, G_PRIORITY_DEFAULT, cancellable,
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
  if (self->owner && !self->reading && !self->owner->inboxFull()) self->startReading(self);
}

void GioTcpSocket::Connection::startWriting(const Ref& self) {
  writing = true;
  GOutputStream* out = g_io_stream_get_output_stream(G_IO_STREAM(connection));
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
  if (!self->outbox.empty()) self->startWriting(self);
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
