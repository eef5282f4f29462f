#include "platform/html/LocalHttpServer.h"

#include <gio/gio.h>

#include <map>
#include <mutex>
#include <stdexcept>

namespace velmora::testing {

struct LocalHttpServer::State {
  std::mutex mutex;
  std::map<std::string, Response> routes;
  std::map<std::string, int> hits;
  std::map<std::string, int> posts;
  GTlsCertificate* certificate = nullptr;  // HTTPS when set
  GCancellable* cancellable = g_cancellable_new();  // wakes stalled connections when the server goes
  State() = default;
  State(const State&) = delete;
  State& operator=(const State&) = delete;
  ~State() {
    g_object_unref(cancellable);
    if (certificate) g_object_unref(certificate);
  }
};

namespace {

const char* reasonPhrase(int status) {
  switch (status) {
    case 200: return "OK";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 404: return "Not Found";
    default: return "Status";
  }
}

}  // namespace

LocalHttpServer::LocalHttpServer(std::uint16_t port) : state_(std::make_shared<State>()) {
  // Stalled connections each hold a worker, so allow plenty of them.
  service_ = g_threaded_socket_service_new(32);
  GInetAddress* loopback = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);
  GSocketAddress* address = g_inet_socket_address_new(loopback, port);
  GSocketAddress* bound = nullptr;
  GError* error = nullptr;
  const bool ok = g_socket_listener_add_address(G_SOCKET_LISTENER(service_), address, G_SOCKET_TYPE_STREAM,
                                                G_SOCKET_PROTOCOL_TCP, nullptr, &bound, &error);
  g_object_unref(address);
  g_object_unref(loopback);
  if (!ok) {
    const std::string message = error->message;
    g_error_free(error);
    g_object_unref(service_);
    throw std::runtime_error("cannot listen on 127.0.0.1: " + message);
  }
  port_ = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(bound));
  g_object_unref(bound);
  // Each worker holds the signal's closure, and with it this copy of the state, while it runs.
  g_signal_connect_data(service_, "run", G_CALLBACK(runConnection), new std::shared_ptr<State>(state_),
                        [](gpointer data, GClosure*) { delete static_cast<std::shared_ptr<State>*>(data); },
                        GConnectFlags{});
  g_socket_service_start(service_);
}

LocalHttpServer::LocalHttpServer(const std::string& certificateFile, const std::string& keyFile, std::uint16_t port)
    : LocalHttpServer(port) {
  GError* error = nullptr;
  state_->certificate = g_tls_certificate_new_from_files(certificateFile.c_str(), keyFile.c_str(), &error);
  if (!state_->certificate) {
    const std::string message = error->message;
    g_error_free(error);
    throw std::runtime_error("cannot read the server's certificate: " + message);
  }
  tls_ = true;
}

LocalHttpServer::~LocalHttpServer() {
  g_socket_service_stop(service_);
  g_socket_listener_close(G_SOCKET_LISTENER(service_));
  g_cancellable_cancel(state_->cancellable);
  g_object_unref(service_);
}

void LocalHttpServer::add(const std::string& path, Response response) {
  std::lock_guard lock(state_->mutex);
  state_->routes[path] = std::move(response);
}

std::string LocalHttpServer::url(const std::string& path) const {
  return (tls_ ? "https://127.0.0.1:" : "http://127.0.0.1:") + std::to_string(port_) + path;
}

int LocalHttpServer::hits(const std::string& path) const {
  std::lock_guard lock(state_->mutex);
  auto it = state_->hits.find(path);
  return it == state_->hits.end() ? 0 : it->second;
}

int LocalHttpServer::posts(const std::string& path) const {
  std::lock_guard lock(state_->mutex);
  auto it = state_->posts.find(path);
  return it == state_->posts.end() ? 0 : it->second;
}

int LocalHttpServer::runConnection(void*, _GSocketConnection* connection, void*, void* state) {
  const std::shared_ptr<State> keep = *static_cast<std::shared_ptr<State>*>(state);
  serve(*keep, connection);
  return TRUE;
}

void LocalHttpServer::serve(State& state, _GSocketConnection* connection) {
  GIOStream* stream = G_IO_STREAM(connection);
  GIOStream* tls = nullptr;
  if (state.certificate) {
    // A client that refuses the certificate ends the handshake: no request arrives.
    tls = g_tls_server_connection_new(stream, state.certificate, nullptr);
    if (!tls || !g_tls_connection_handshake(G_TLS_CONNECTION(tls), state.cancellable, nullptr)) {
      if (tls) g_object_unref(tls);
      g_io_stream_close(stream, nullptr, nullptr);
      return;
    }
    stream = tls;
  }
  GInputStream* in = g_io_stream_get_input_stream(stream);
  GOutputStream* out = g_io_stream_get_output_stream(stream);

  std::string request;
  char buffer[4096];
  while (request.find("\r\n\r\n") == std::string::npos) {
    const gssize n = g_input_stream_read(in, buffer, sizeof buffer, state.cancellable, nullptr);
    if (n <= 0) break;
    request.append(buffer, static_cast<std::size_t>(n));
  }

  // A form's data follows the headers; it is read whole before the answer goes out.
  const std::size_t headEnd = request.find("\r\n\r\n");
  std::size_t bodyLength = 0;
  if (const std::size_t length = request.find("\r\nContent-Length: "); length != std::string::npos && length < headEnd)
    bodyLength = std::stoul(request.substr(length + 18));
  while (headEnd != std::string::npos && request.size() < headEnd + 4 + bodyLength) {
    const gssize n = g_input_stream_read(in, buffer, sizeof buffer, state.cancellable, nullptr);
    if (n <= 0) break;
    request.append(buffer, static_cast<std::size_t>(n));
  }
  const bool post = request.starts_with("POST ");

  const std::size_t pathStart = request.find(' ');
  const std::size_t pathEnd = pathStart == std::string::npos ? pathStart : request.find(' ', pathStart + 1);
  if (pathEnd != std::string::npos) {
    const std::string path = request.substr(pathStart + 1, pathEnd - pathStart - 1);
    Response response =
        Response::withStatus(404, "<html><head><title>Nicht gefunden</title></head><body>404</body></html>");
    {
      std::lock_guard lock(state.mutex);
      ++state.hits[path];
      if (post) ++state.posts[path];
      if (auto it = state.routes.find(path); it != state.routes.end()) response = it->second;
    }
    if (!response.stall) {
      std::string head = "HTTP/1.1 " + std::to_string(response.status) + " " + reasonPhrase(response.status) +
                         "\r\nContent-Type: " + response.contentType + "\r\nCache-Control: no-store\r\n";
      if (!response.location.empty()) head += "Location: " + response.location + "\r\n";
      for (const auto& line : response.headers) head += line + "\r\n";
      const std::size_t length = response.announcedLength ? response.announcedLength : response.body.size();
      if (!response.stallAfterBody) head += "Content-Length: " + std::to_string(length) + "\r\n";
      head += "Connection: close\r\n\r\n";
      const std::string whole = head + response.body;
      g_output_stream_write_all(out, whole.data(), whole.size(), nullptr, state.cancellable, nullptr);
      g_output_stream_flush(out, state.cancellable, nullptr);
    }
    if (response.stall || response.stallAfterBody) {
      // Hold the connection until the client closes it or the server goes away.
      while (g_input_stream_read(in, buffer, sizeof buffer, state.cancellable, nullptr) > 0) {
      }
    }
  }
  g_io_stream_close(stream, nullptr, nullptr);
  if (tls) {
    g_io_stream_close(G_IO_STREAM(connection), nullptr, nullptr);
    g_object_unref(tls);
  }
}

}  // namespace velmora::testing
