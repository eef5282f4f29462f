#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct _GSocketService;
struct _GSocketConnection;
struct _GTlsCertificate;

namespace velmora::testing {

// A small HTTP/1.1 server on 127.0.0.1 for tests and benchmarks. It answers from a table of paths
// that the test fills; each connection is served on a worker thread, so the server keeps working
// while the test's thread waits on the GLib main loop for the browser's events. It listens as soon
// as it is constructed.
class LocalHttpServer {
 public:
  struct Response {
    int status = 200;
    std::string contentType = "text/html; charset=utf-8";
    std::string body;
    std::string location;  // sent as Location: for redirects
    // Answer nothing and keep the connection open until the client gives up (a stalled server).
    bool stall = false;
    // Send the headers and the body, then keep the connection open without ever ending it.
    bool stallAfterBody = false;
    // Further header lines, each "Name: value" without the line end.
    std::vector<std::string> headers;
    // Announce this many bytes of body (when not 0) but send only the body, then close: a
    // transfer that breaks off half-way.
    std::size_t announcedLength = 0;

    static Response withStatus(int status, std::string html) {
      Response r;
      r.status = status;
      r.body = std::move(html);
      return r;
    }
    // A picture of one pixel that WebKit decodes. A body that is not a picture fails to decode,
    // and WebKit then throws away a preloaded copy and asks for it again when the page needs it.
    static Response onePixelPng() {
      Response r;
      r.contentType = "image/png";
      r.body = std::string(
          "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\1\0\0\0\1\x08\x06\0\0\0\x1f\x15\xc4\x89\0\0\0\rIDATx\x9c"
          "c\xf8\xff\xff?\0\x05\xfe\x02\xfe\xa7\x35\x81\x84\0\0\0\0IEND\xae\x42\x60\x82",
          67);
      return r;
    }
    static Response redirectTo(std::string location) {
      Response r;
      r.status = 302;
      r.location = std::move(location);
      return r;
    }
    static Response stalled() {
      Response r;
      r.stall = true;
      return r;
    }
    static Response stalledAfter(std::string html) {
      Response r;
      r.body = std::move(html);
      r.stallAfterBody = true;
      return r;
    }
  };

  // Listens on the port given, or on a free one.
  explicit LocalHttpServer(std::uint16_t port = 0);
  // A server that speaks HTTPS with the certificate and key in the PEM files.
  LocalHttpServer(const std::string& certificateFile, const std::string& keyFile, std::uint16_t port = 0);
  ~LocalHttpServer();
  LocalHttpServer(const LocalHttpServer&) = delete;
  LocalHttpServer& operator=(const LocalHttpServer&) = delete;

  void add(const std::string& path, Response response);
  void addPage(const std::string& path, std::string html) { add(path, Response::withStatus(200, std::move(html))); }
  std::string url(const std::string& path) const;
  std::uint16_t port() const { return port_; }
  // How many requests for the path have arrived so far, and how many of them were POSTs.
  int hits(const std::string& path) const;
  int posts(const std::string& path) const;

 private:
  // What the worker threads share with the server; a worker that is still finishing a connection
  // keeps it alive after the server has gone.
  struct State;
  static int runConnection(void* service, _GSocketConnection* connection, void* source, void* state);
  static void serve(State& state, _GSocketConnection* connection);

  std::shared_ptr<State> state_;
  _GSocketService* service_ = nullptr;
  std::uint16_t port_ = 0;
  bool tls_ = false;
};

}  // namespace velmora::testing
