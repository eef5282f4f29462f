// The socket control on GIO with real sockets on 127.0.0.1: the server side is a GSocketListener in
// this process, on the same GLib main context. Nothing is faked.

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/basic/RuntimeError.h"
#include "platform/net/gio/GioTcpSocket.h"
#include "platform/forms/Application.h"
#include "platform/gtk/GlibEventLoop.h"
#include "platform/net/LoopTools.h"

namespace velmora::net {
namespace {

using testing::awaitLoop;

// A one-connection server on 127.0.0.1: accepts, collects what arrives, writes and closes on demand.
class LoopbackServer {
 public:
  LoopbackServer() {
    listener_ = g_socket_listener_new();
    GInetAddress* loopback = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);
    GSocketAddress* address = g_inet_socket_address_new(loopback, 0);
    GSocketAddress* effective = nullptr;
    g_socket_listener_add_address(listener_, address, G_SOCKET_TYPE_STREAM, G_SOCKET_PROTOCOL_TCP, nullptr,
                                  &effective, nullptr);
    port = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(effective));
    g_object_unref(effective);
    g_object_unref(address);
    g_object_unref(loopback);
    g_socket_listener_accept_async(listener_, nullptr, &LoopbackServer::accepted, this);
  }
  ~LoopbackServer() {
    g_socket_listener_close(listener_);
    if (connection_) {
      g_io_stream_close(G_IO_STREAM(connection_), nullptr, nullptr);
      g_object_unref(connection_);
    }
    // Let the cancelled calls finish before this object goes.
    alive_ = false;
    while (g_main_context_pending(nullptr)) g_main_context_iteration(nullptr, FALSE);
    g_object_unref(listener_);
  }

  void write(const std::string& bytes) {
    g_output_stream_write_all(g_io_stream_get_output_stream(G_IO_STREAM(connection_)), bytes.data(), bytes.size(),
                              nullptr, nullptr, nullptr);
  }
  // Writes from the loop, for more than the peer reads at once.
  void writeAsync(const std::string& bytes) {
    pendingWrite_ = bytes;
    g_output_stream_write_all_async(g_io_stream_get_output_stream(G_IO_STREAM(connection_)), pendingWrite_.data(),
                                    pendingWrite_.size(), G_PRIORITY_DEFAULT, nullptr, nullptr, nullptr);
  }
  void closeConnection() { g_io_stream_close(G_IO_STREAM(connection_), nullptr, nullptr); }

  int port = 0;
  bool accepted_ = false;
  bool peerClosed = false;
  std::string received;

 private:
  static void accepted(GObject* source, GAsyncResult* result, gpointer data) {
    GSocketConnection* c = g_socket_listener_accept_finish(G_SOCKET_LISTENER(source), result, nullptr, nullptr);
    auto* self = static_cast<LoopbackServer*>(data);
    if (!c) return;
    self->connection_ = c;
    self->accepted_ = true;
    self->readMore();
  }
  void readMore() {
    g_input_stream_read_async(g_io_stream_get_input_stream(G_IO_STREAM(connection_)), buffer_, sizeof buffer_,
                              G_PRIORITY_DEFAULT, nullptr, &LoopbackServer::read, this);
  }
  static void read(GObject* source, GAsyncResult* result, gpointer data) {
    const gssize n = g_input_stream_read_finish(G_INPUT_STREAM(source), result, nullptr);
    auto* self = static_cast<LoopbackServer*>(data);
    if (!self->alive_) return;
    if (n <= 0) {
      self->peerClosed = true;
      return;
    }
    self->received.append(self->buffer_, static_cast<std::size_t>(n));
    self->readMore();
  }

  GSocketListener* listener_ = nullptr;
  std::string pendingWrite_;
  GSocketConnection* connection_ = nullptr;
  char buffer_[65536];
  bool alive_ = true;
};

class GioTcpSocketTest : public ::testing::Test {
 protected:
  void connect(GioTcpSocket& s, int port) {
    s.setRemoteHost("127.0.0.1");
    s.setRemotePort(port);
    s.Connect();
  }
  gtk::GlibEventLoop loop;
  forms::Application app{loop, nullptr};
  LoopbackServer server;
};

// What a test without the fixture needs to make sockets: the application whose handler boundary
// raises their arrivals.
struct Owner {
  gtk::GlibEventLoop loop;
  forms::Application app{loop, nullptr};
};

TEST_F(GioTcpSocketTest, ConnectsSendsInOrderAndRaisesArrivalsFromTheLoop) {
  GioTcpSocket s(app, "Winsock1");
  std::vector<std::string> blocks;
  std::vector<int> depths;
  s.onDataArrival = [&](std::int32_t total) {
    depths.push_back(app.handlerDepth());
    std::string block;
    s.GetData(block);
    EXPECT_EQ(static_cast<std::size_t>(total), block.size());
    blocks.push_back(block);
  };
  connect(s, server.port);
  EXPECT_EQ(s.State(), SocketState::Connecting);  // Connect does not wait
  ASSERT_TRUE(awaitLoop([&] { return s.State() == SocketState::Connected && server.accepted_; }));

  // Texts queued back to back go out whole and in order, a large one included.
  const std::string big(1 << 20, 'x');
  s.SendData("HELO a\r\n");
  s.SendData(big);
  s.SendData("quit\r\n");
  ASSERT_TRUE(awaitLoop([&] { return server.received.size() == 8 + big.size() + 6; }));
  EXPECT_EQ(server.received, "HELO a\r\n" + big + "quit\r\n");

  server.write("220 hello\r\n");
  ASSERT_TRUE(awaitLoop([&] { return !blocks.empty(); }));
  EXPECT_EQ(blocks.front(), "220 hello\r\n");
  EXPECT_EQ(depths, std::vector<int>{1});  // raised through the handler boundary, from the loop

  // Umlauts travel as their UTF-8 bytes both ways.
  server.write("250 Grüße\r\n");
  ASSERT_TRUE(awaitLoop([&] { return blocks.size() == 2; }));
  EXPECT_EQ(blocks.back(), "250 Grüße\r\n");
}

TEST_F(GioTcpSocketTest, ThePeerClosingRaisesCloseAfterTheLastData) {
  GioTcpSocket s(app, "Winsock1");
  std::vector<std::string> events;
  s.onDataArrival = [&](std::int32_t) {
    std::string block;
    s.GetData(block);
    events.push_back("data " + block);
  };
  s.onClose = [&] { events.push_back(s.State() == SocketState::Closing ? "close" : "close in a wrong state"); };
  connect(s, server.port);
  ASSERT_TRUE(awaitLoop([&] { return server.accepted_ && s.State() == SocketState::Connected; }));
  server.write("221 bye\r\n");
  server.closeConnection();
  ASSERT_TRUE(awaitLoop([&] { return events.size() == 2; }));
  EXPECT_EQ(events, (std::vector<std::string>{"data 221 bye\r\n", "close"}));
  s.Close();
  EXPECT_EQ(s.State(), SocketState::Closed);
}

TEST(GioTcpSocketRefused, ARefusedConnectionEndsInTheErrorState) {
  Owner owner;
  int port = 0;
  {
    LoopbackServer gone;  // a port that was free a moment ago and has nothing listening now
    port = gone.port;
  }
  GioTcpSocket s(owner.app, "Winsock1");
  bool arrived = false;
  std::vector<SocketError> errors;
  std::vector<SocketState> statesAtError;
  s.onDataArrival = [&](std::int32_t) { arrived = true; };
  s.onError = [&](SocketError number, const std::string&) {
    errors.push_back(number);
    statesAtError.push_back(s.State());
  };
  s.setRemoteHost("127.0.0.1");
  s.setRemotePort(port);
  s.Connect();
  ASSERT_TRUE(awaitLoop([&] { return !errors.empty(); }));
  EXPECT_EQ(errors, std::vector<SocketError>{SocketError::ConnectionRefused});
  EXPECT_EQ(statesAtError, std::vector<SocketState>{SocketState::Error});
  EXPECT_FALSE(arrived);
  // A closed socket connects again.
  s.Close();
  EXPECT_EQ(s.State(), SocketState::Closed);
}

TEST_F(GioTcpSocketTest, CloseDropsUnreadDataAndLateArrivalsAndTheSocketConnectsAgain) {
  GioTcpSocket s(app, "Winsock1");
  int arrivals = 0;
  s.onDataArrival = [&](std::int32_t) { ++arrivals; };
  connect(s, server.port);
  ASSERT_TRUE(awaitLoop([&] { return server.accepted_ && s.State() == SocketState::Connected; }));
  server.write("220 one\r\n");
  ASSERT_TRUE(awaitLoop([&] { return arrivals == 1; }));
  s.Close();
  std::string data = "stale";
  s.GetData(data);
  EXPECT_EQ(data, "");
  server.write("250 late\r\n");
  ASSERT_TRUE(awaitLoop([&] { return server.peerClosed; }));
  while (g_main_context_pending(nullptr)) g_main_context_iteration(nullptr, FALSE);
  EXPECT_EQ(arrivals, 1);

  LoopbackServer second;
  connect(s, second.port);
  ASSERT_TRUE(awaitLoop([&] { return second.accepted_ && s.State() == SocketState::Connected; }));
}

TEST_F(GioTcpSocketTest, TheOwnerMayDestroyTheSocketInsideItsArrivalHandler) {
  auto s = std::make_unique<GioTcpSocket>(app, "Winsock1");
  int arrivals = 0;
  s->onDataArrival = [&](std::int32_t) {
    ++arrivals;
    s.reset();
  };
  connect(*s, server.port);
  ASSERT_TRUE(awaitLoop([&] { return server.accepted_ && s->State() == SocketState::Connected; }));
  server.write("220 a\r\n");
  ASSERT_TRUE(awaitLoop([&] { return !s; }));
  server.write("250 b\r\n");
  ASSERT_TRUE(awaitLoop([&] { return server.peerClosed; }));
  EXPECT_EQ(arrivals, 1);
}

// What GIO reports becomes the Error event's number; the status line is chosen from it. A failed
// name lookup is not provoked for real: it would ask the network's name service.
TEST(GioTcpSocketErrors, GioFailuresBecomeTheClassicNumbers) {
  struct Case {
    GQuark domain;
    int code;
    SocketError number;
  };
  const Case cases[] = {
      {G_IO_ERROR, G_IO_ERROR_CONNECTION_REFUSED, SocketError::ConnectionRefused},
      {G_RESOLVER_ERROR, G_RESOLVER_ERROR_NOT_FOUND, SocketError::HostNotFound},
      {G_RESOLVER_ERROR, G_RESOLVER_ERROR_TEMPORARY_FAILURE, SocketError::HostNotFound},
      {G_IO_ERROR, G_IO_ERROR_HOST_NOT_FOUND, SocketError::HostNotFound},
      {G_IO_ERROR, G_IO_ERROR_HOST_UNREACHABLE, SocketError::HostUnreachable},
      {G_IO_ERROR, G_IO_ERROR_NETWORK_UNREACHABLE, SocketError::NetworkUnreachable},
      {G_IO_ERROR, G_IO_ERROR_TIMED_OUT, SocketError::TimedOut},
      {G_IO_ERROR, G_IO_ERROR_CONNECTION_CLOSED, SocketError::ConnectionReset},
      {G_IO_ERROR, G_IO_ERROR_FAILED, SocketError::ConnectionAborted},
      {G_FILE_ERROR, G_FILE_ERROR_NOENT, SocketError::ConnectionAborted},
  };
  for (const auto& c : cases) {
    GError* error = g_error_new_literal(c.domain, c.code, "x");
    EXPECT_EQ(GioTcpSocket::errorNumber(error), c.number) << g_quark_to_string(c.domain) << " " << c.code;
    g_error_free(error);
  }
}

// A peer that sends more than the socket keeps: reading stops at the limit until GetData takes
// what is kept, and nothing is lost.
TEST_F(GioTcpSocketTest, ReadingStopsAtTheInboxLimitUntilGetDataTakesIt) {
  GioTcpSocket s(app, "Winsock1");
  int arrivals = 0;
  s.onDataArrival = [&](std::int32_t) { ++arrivals; };  // leaves everything in the socket
  connect(s, server.port);
  ASSERT_TRUE(awaitLoop([&] { return server.accepted_ && s.State() == SocketState::Connected; }));
  const std::string flood(4 * TcpSocket::kInboxLimit, 'x');
  server.writeAsync(flood);
  ASSERT_TRUE(awaitLoop([&] { return s.BytesReceived() >= TcpSocket::kInboxLimit; }));
  // Let whatever else is ready run: the socket does not read on.
  const int before = arrivals;
  for (int i = 0; i < 100; ++i) g_main_context_iteration(nullptr, FALSE);
  EXPECT_EQ(arrivals, before);
  EXPECT_LT(s.BytesReceived(), TcpSocket::kInboxLimit + 64 * 1024);
  std::string all;
  s.onDataArrival = [&](std::int32_t) {
    std::string block;
    s.GetData(block);
    all += block;
  };
  s.GetData(all);
  ASSERT_TRUE(awaitLoop([&] { return all.size() == flood.size(); }));
  EXPECT_EQ(all, flood);
}

TEST(GioTcpSocketCalls, CallsThatTheControlRefuseFailAtOnce) {
  Owner owner;
  GioTcpSocket s(owner.app, "Winsock1");
  EXPECT_THROW(s.SendData("x"), basic::RuntimeError);  // not connected
  s.setRemotePort(25);
  EXPECT_THROW(s.Connect(), basic::RuntimeError);  // no host
  EXPECT_EQ(s.State(), SocketState::Closed);
  EXPECT_THROW(s.setProtocol(1), basic::RuntimeError);
  EXPECT_THROW(s.setRemotePort(70000), basic::RuntimeError);
  LoopbackServer server;
  s.setRemoteHost("127.0.0.1");
  s.setRemotePort(server.port);
  s.Connect();
  EXPECT_THROW(s.Connect(), basic::RuntimeError);  // already connecting
  s.Close();
}

}  // namespace
}  // namespace velmora::net
